// The message record splitter, as the viewer meets a poked record.
#include "common/MessageRecord.h"
#include "platform/runtime/Text.h"

#include <cstdint>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString record =
        FromStored(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const MessageFields f = SplitMessageRecord(record);
    // What a split gives back never holds more than the record had.
    if (f.typeCode.size() + f.to.size() + f.from.size() + f.telephone.size() + f.extension.size()
            + f.date.size() + f.time.size() + f.takenBy.size() + f.text.size()
        > record.size())
        __builtin_trap();
    (void)UnsafeMessageField(f);
    (void)JoinMessageRecord(f);
    return 0;
}
