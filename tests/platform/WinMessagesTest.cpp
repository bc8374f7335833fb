/*
 * Tests window-style messages carried to QObjects as Qt events. PostMessage queues a message event
 * that sendPostedEvents delivers in order. SendMessage delivers at once and returns the Result the
 * receiver sets. RemovePostedMessage takes the oldest queued message with a given number from the
 * calling thread's queue, and AsMessage tells message events apart from other events. Only numbers
 * from WM_USER through LastMessage, sent to a real receiver, are accepted.
 */
#include "WinMessages.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>
#include <thread>

namespace {

// Records the window messages it receives.
class Receiver : public QObject {
public:
    // One received message: its number and both parameters.
    struct Got {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Got> Received;
    // Copied into each message's Result, which is what SendMessage returns.
    LRESULT Answer = 0;

protected:
    bool event(QEvent *e) override
    {
        // AsMessage gives null for any other event, which then goes on to QObject's own handling.
        if (TMessageEvent *m = AsMessage(e)) {
            Received.push_back({m->Msg(), m->WParam, m->LParam});
            m->Result = Answer;
            // Returning true marks the event as handled.
            return true;
        }
        return QObject::event(e);
    }
};

// Flushes the events posted to this thread's objects, which delivers the queued messages.
void Deliver() { QCoreApplication::sendPostedEvents(); }

TEST(WinMessages, PostedMessagesArriveInOrderWithTheirParameters)
{
    Receiver r;
    // A negative LPARAM checks that signed parameters survive the trip.
    ASSERT_TRUE(PostMessage(&r, WM_USER + 2, 7, -3));
    ASSERT_TRUE(PostMessage(&r, WM_USER + 3));
    EXPECT_TRUE(r.Received.empty());
    Deliver();
    ASSERT_EQ(r.Received.size(), 2u);
    EXPECT_EQ(r.Received[0].msg, WM_USER + 2);
    EXPECT_EQ(r.Received[0].w, 7u);
    EXPECT_EQ(r.Received[0].l, -3);
    EXPECT_EQ(r.Received[1].msg, WM_USER + 3);
}

TEST(WinMessages, NumbersOutsideTheRangeAndMissingReceiversAreRefused)
{
    Receiver r;
    EXPECT_FALSE(PostMessage(&r, WM_USER - 1));
    EXPECT_FALSE(PostMessage(&r, LastMessage + 1));
    EXPECT_FALSE(PostMessage(nullptr, WM_USER));
    // A number below WM_USER is refused by SendMessage too, which returns 0 just as it does for a
    // null receiver.
    EXPECT_EQ(SendMessage(&r, 0x0010), 0);
    EXPECT_EQ(SendMessage(nullptr, WM_USER), 0);
    // LastMessage itself is still inside the accepted range.
    EXPECT_TRUE(PostMessage(&r, LastMessage));
    Deliver();
    ASSERT_EQ(r.Received.size(), 1u);
    EXPECT_EQ(r.Received[0].msg, LastMessage);
}

TEST(WinMessages, SendDeliversAtOnceAndReturnsTheResult)
{
    Receiver r;
    r.Answer = 42;
    EXPECT_EQ(SendMessage(&r, WM_USER + 4, 1, 2), 42);
    ASSERT_EQ(r.Received.size(), 1u);
    EXPECT_EQ(r.Received[0].l, 2);
}

TEST(WinMessages, RemovingTakesTheOldestOfThatNumberOnly)
{
    Receiver a, b;
    PostMessage(&a, WM_USER + 5, 1);
    PostMessage(&b, WM_USER + 5, 2);
    PostMessage(&a, WM_USER + 6, 3);
    // Only a's WM_USER + 5 message goes, being the oldest with that number. b's message with the
    // same number and a's WM_USER + 6 message stay queued.
    EXPECT_TRUE(RemovePostedMessage(WM_USER + 5));
    Deliver();
    ASSERT_EQ(a.Received.size(), 1u);
    EXPECT_EQ(a.Received[0].msg, WM_USER + 6);
    ASSERT_EQ(b.Received.size(), 1u);
    EXPECT_EQ(b.Received[0].w, 2u);
    // b's message was delivered, so no WM_USER + 5 message is left to remove.
    EXPECT_FALSE(RemovePostedMessage(WM_USER + 5));
}

TEST(WinMessages, DeliveredOrDiscardedMessagesCannotBeRemovedAnyMore)
{
    Receiver r;
    PostMessage(&r, WM_USER + 7);
    Deliver();
    EXPECT_FALSE(RemovePostedMessage(WM_USER + 7));
    {
        Receiver gone;
        PostMessage(&gone, WM_USER + 7);
    } // Qt discards the messages of a receiver that is destroyed
    // The destroyed receiver's message is gone with it.
    EXPECT_FALSE(RemovePostedMessage(WM_USER + 7));
}

TEST(WinMessages, AMessageFromAnotherThreadCanBeRemovedHere)
{
    Receiver r;
    // The receiver lives on this thread, so a message posted from elsewhere joins this thread's
    // queue, where the removal below finds it.
    std::thread poster([&r] { PostMessage(&r, WM_USER + 8, 9); });
    poster.join();
    EXPECT_TRUE(RemovePostedMessage(WM_USER + 8));
    Deliver();
    EXPECT_TRUE(r.Received.empty());
}

TEST(WinMessages, OnlyMessagesForTheCallingThreadAreRemoved)
{
    Receiver r;
    PostMessage(&r, WM_USER + 9);
    bool removedElsewhere = true;
    // The other thread's queue holds nothing for r, so the removal there finds nothing, and the
    // message is still delivered here.
    std::thread other([&removedElsewhere] { removedElsewhere = RemovePostedMessage(WM_USER + 9); });
    other.join();
    EXPECT_FALSE(removedElsewhere);
    Deliver();
    EXPECT_EQ(r.Received.size(), 1u);
}

TEST(WinMessages, OtherEventsAreNoMessages)
{
    QEvent plain(QEvent::User);
    // A plain QEvent is not taken as a message, even when its type falls in the message range.
    QEvent inRange(QEvent::Type(WM_USER + 1));
    EXPECT_EQ(AsMessage(&plain), nullptr);
    EXPECT_EQ(AsMessage(&inRange), nullptr);
    EXPECT_EQ(AsMessage(nullptr), nullptr);
}

} // namespace
