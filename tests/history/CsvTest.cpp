// The History window's CSV export as a spreadsheet reads it: a field that would start a
// formula is text, every other field stays as typed.
#include "history/HistoryListing.h"
#include "history/HistoryTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(HistoryCsv, AFieldThatStartsLikeAFormulaIsText)
{
    struct Case {
        const char* typed;
        const char* written;  // between the field's quotes
    } cases[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+33 1 23 45", "'+33 1 23 45"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"1+1", "1+1"},
        {"a=b", "a=b"},
        {"'kept", "'kept"},
        {"say \"hi\"", "say \"\"hi\"\""},
    };
    for (const Case& c : cases) {
        HistoryEntry e;
        e.outgoing = true;
        e.fields.typeCode = QStringLiteral("info");
        e.fields.from = QString::fromUtf8(c.typed);
        e.fields.text = QString::fromUtf8(c.typed);
        const QByteArray line = History::CsvLines({e});
        const QByteArray field = QByteArray("\"") + c.written + "\"";
        EXPECT_TRUE(line.contains(",\"Information\"," + field + ","))
            << c.typed << ": " << line.toStdString();
        EXPECT_TRUE(line.endsWith("," + field + "\r\n")) << c.typed << ": " << line.toStdString();
    }
}

}  // namespace
