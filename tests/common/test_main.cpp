#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Cursor moves (QCursor::setPos) and other window-system input are queued; left alone they would reach the
// next test's windows at its first mouse or key event. Each test's leftovers are delivered when it ends,
// after its fixture has gone.
class TDeliverQueuedInput : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override { QCoreApplication::processEvents(); }
};

} // namespace

// Widgets need an application object; without a display the tests paint offscreen.
int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TDeliverQueuedInput);
    return RUN_ALL_TESTS();
}
