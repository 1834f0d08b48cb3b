// A sent message's state from the receiver's record alone, across the counters' rounds: the
// slot numbers come back every 50 messages, and the write count carries the wrap flag while
// the writer is a round ahead.
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "history/TakenState.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Record number, name and file agree with what Counts builds by default. They are unpadded here
// but blank-filled to 25 and 12 characters there, so Waiting or Taken can only come out if the
// comparison passes over the padding.
const DeliveredTo Smith{2, QStringLiteral("SMITH"), QStringLiteral("SMIT0002.LMI"), 0, 0};

UserRecord Counts(int16_t w, int16_t r, int16_t status = UserAssigned,
                  const QString& file = QStringLiteral("SMIT0002.LMI"))
{
    UserRecord u;
    u.name = QStringLiteral("SMITH").leftJustified(25);
    u.recordNumber = 2;
    u.writeCount = w;
    u.readCount = r;
    u.status = status;
    u.messageFile = file.leftJustified(12);
    return u;
}

struct Look {
    int16_t w, r;
    SentState expected;
};
struct TakenCase {
    const char* name;
    int16_t writeAfter, readBefore;  // at the send
    std::vector<Look> looks;
};

class TakenStates : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenStates, FollowTheReadersRecord)
{
    const TakenCase& c = GetParam();
    TakenWatch watch = History::WatchAfterSend(c.writeAfter, c.readBefore);
    int k = 0;
    // One watch goes through the looks in order. The first answer other than Waiting ends the
    // case, so a Taken row has to be the last: rows after it would not be checked.
    for (const Look& look : c.looks) {
        const SentState s = History::CheckTaken(watch, Smith, Counts(look.w, look.r));
        EXPECT_EQ(SentStateName(s), SentStateName(look.expected))
            << c.name << ", look " << k << " at W=" << look.w << " R=" << look.r;
        ++k;
        if (s != SentState::Waiting)
            break;
    }
}

constexpr SentState W = SentState::Waiting, T = SentState::Taken;

// With slot 50 the next write gives 1001, slot 1 with the flag, while the reader is still at 49;
// R=50 then takes the message. With the writer a round ahead the message is in slot 2 of the next
// round, so R=48 to 50 all fall short of it; once the reader is at slot 1 the count reads 2
// instead of 1002, and R=2 takes it. A read count below the slot can also mean Taken: slot 48 at
// W=5, R=3 is already a round later.
INSTANTIATE_TEST_SUITE_P(
    Rounds, TakenStates,
    ::testing::Values(
        TakenCase{"same round", 5, 3, {{5, 3, W}, {6, 4, W}, {6, 5, T}}},
        TakenCase{"read past at once", 5, 3, {{9, 9, T}}},
        TakenCase{"new user", 1, 0, {{1, 0, W}, {1, 1, T}}},
        TakenCase{"slot 50", 50, 49, {{50, 49, W}, {1001, 49, W}, {1001, 50, T}}},
        TakenCase{"writer a round ahead",
                  1002,
                  48,
                  {{1002, 48, W}, {1002, 49, W}, {1002, 50, W}, {2, 1, W}, {2, 2, T}}},
        TakenCase{"reader wrapped below the slot", 48, 40, {{48, 41, W}, {5, 3, T}}},
        TakenCase{"slot written again after it was taken", 10, 9, {{10, 9, W}, {1010, 10, T}}},
        TakenCase{"reader a round behind the slot",
                  1005,
                  20,
                  {{1005, 30, W}, {1005, 50, W}, {1006, 50, W}, {6, 4, W}, {6, 5, T}}},
        TakenCase{"reader taken round and past", 1005, 20, {{1005, 45, W}, {7, 7, T}}}),
    [](const ::testing::TestParamInfo<TakenCase>& info) {
        // gtest accepts no blanks in a parameter's name, so "slot 50" becomes "slot50". Names must
        // still differ once the blanks are gone.
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST(TakenState, AReceiverDeletedOrMadeAgainIsUnknown)
{
    // The first three rows keep the counters of the send, 5 and 3, which alone would mean Waiting,
    // so the status or the file name has to make the difference.
    struct Case {
        const char* name;
        UserRecord now;
    } cases[] = {
        {"deleted", Counts(5, 3, UserDeleted)},
        {"added again, not taken yet", Counts(5, 3, UserAdded)},
        {"made again with another file", Counts(5, 3, UserAssigned, "SMIT0009.LMI")},
        {"made again, counters from zero", Counts(0, 0)},
    };
    for (const Case& c : cases) {
        TakenWatch watch = History::WatchAfterSend(5, 3);
        EXPECT_EQ(History::CheckTaken(watch, Smith, c.now), SentState::Unknown) << c.name;
    }
    UserRecord other = Counts(5, 3);
    other.name = QStringLiteral("JONES").leftJustified(25);
    TakenWatch watch = History::WatchAfterSend(5, 3);
    EXPECT_EQ(History::CheckTaken(watch, Smith, other), SentState::Unknown) << "another user";
}

// A writer and a reader driven by the store's own counter rules, early wraps included, with
// looks between them: each message's state is Taken exactly once the reader has passed it.
TEST(TakenState, MatchesTheReaderAcrossManyRounds)
{
    std::mt19937 random(20270102);  // the same run every time
    int16_t w = 0, r = 0;
    long written = 0, read = 0;  // messages and passed-over slots, counted without rounds
    struct Sent {
        long number;
        TakenWatch watch;
        bool taken = false;
    };
    std::vector<Sent> sent;
    int checked = 0;
    for (int step = 0; step < 20000; ++step) {
        const int what = int(random() % 10);
        // With MaxMessages outstanding no slot is free, and a write draw then falls through to a
        // read. A read draw with nothing unread becomes a look.
        if (what < 4 && written - read < MaxMessages) {
            // A long text starts again at slot 1 early, when slot 1 is free.
            const bool early = what == 0 && w < WrapFlag && w % WrapFlag >= 2
                               && !UnreadSlots({w, r}).contains(1)
                               && written - read + (MaxMessages - w) + 1 <= MaxMessages;
            if (early) {
                // From w=48 the jump passes over slots 49 and 50 and fills slot 1, so written
                // grows by 50 - 48 + 1 = 3.
                written += MaxMessages - w + 1;  // the slots passed over count as read later
                w = 1001;
            } else {
                w = NextWriteCount(w);
                ++written;
            }
            // The count already includes this message, so it is the message's own number, and the
            // message is taken once read reaches it.
            sent.push_back({written, History::WatchAfterSend(w, r)});
        } else if (what < 8 && w > r) {
            // The flag keeps w above r while the writer is ahead, as 1002 against 48, so w > r
            // means something is unread in either state.
            r = NextReadCount(r, w);
            ++read;
        } else {
            for (Sent& s : sent) {
                if (s.taken)
                    continue;
                const SentState state = History::CheckTaken(s.watch, Smith, Counts(w, r));
                ASSERT_EQ(state == SentState::Taken, read >= s.number)
                    << "message " << s.number << " at step " << step << ", W=" << w << " R=" << r
                    << ", read " << read;
                s.taken = state == SentState::Taken;
                ++checked;
            }
        }
    }
    // Guards against a run that passes because it hardly looked at anything.
    EXPECT_GT(checked, 10000);
    EXPECT_GT(written, 40 * MaxMessages) << "many rounds";
}

}  // namespace
