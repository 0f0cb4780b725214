/*
 * Exercises the window framework that carries numbered engine events to widgets. ClientSlots posts
 * events for a Client from any thread, WindowRegistry binds clients and frame slots to widgets,
 * and DialogUnits scales layout figures by font. RecordingWindow registers itself when built and
 * unregisters when it closes, so its slot is filled only while it is open. The tests cover
 * delivery from another thread, posting a burst without heap allocation once Qt's queue has grown,
 * delivery of a 1000-event burst, a closed window refusing posts, and a frame slot emptying when
 * its widget is deleted.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <thread>

#include "engine/engine_events.h"
#include "support/allocation_counter.h"
#include "ui/common/dialog_units.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"
#include "ui/common/window_slots.h"

namespace sonarch {

// A window that records the numbered events it receives and clears its slot
// when it closes.
class RecordingWindow : public QWidget {
 public:
  // Registering in the constructor is what lets ClientSlots::Post route events for client_ to this
  // window. The registry is held by reference, so it must outlive the window.
  RecordingWindow(WindowRegistry& registry, Client client) : registry_(registry), client_(client) {
    registry_.Register(client_, this);
  }
  // Each entry is (number, parameter) in arrival order.
  std::vector<std::pair<int, int>> received;

 protected:
  // Only NumberedEvent types are recorded; any other custom event is ignored.
  void customEvent(QEvent* event) override {
    if (event->type() == NumberedEvent::Type()) {
      const auto* numbered = static_cast<NumberedEvent*>(event);
      received.emplace_back(numbered->number(), numbered->parameter());
    }
  }
  // Unregistering before the base close empties the client slot by the time the close finishes,
  // which AClosedWindowReceivesNothing checks.
  void closeEvent(QCloseEvent* event) override {
    registry_.Unregister(client_);
    QWidget::closeEvent(event);
  }

 private:
  WindowRegistry& registry_;
  Client client_;
};

class WindowFrameworkTest : public QObject {
  Q_OBJECT

 private slots:
  // The thread is joined before checking, so the event is already posted; QTRY_COMPARE spins the
  // event loop until it is delivered on the GUI thread.
  void EngineEventsReachTheWindowFromAnotherThread() {
    ClientSlots clients;
    WindowRegistry registry(clients);
    RecordingWindow window(registry, Client::DspControl);
    std::thread engine([&] { clients.Post(Client::DspControl, kEventLevel, 1); });
    engine.join();
    QTRY_COMPARE(window.received.size(), std::size_t{1});
    QCOMPARE(window.received[0].first, kEventLevel);
    QCOMPARE(window.received[0].second, 1);
  }

  // The processing step posts its events with EngineLock held: a burst of
  // them, once Qt's queue has grown to hold one, touches no heap.
  void PostingFromTheEngineAllocatesNothing() {
    ClientSlots clients;
    WindowRegistry registry(clients);
    RecordingWindow window(registry, Client::Recorder);
    // The two bursts deliver 200 events, so a capacity of 400 keeps received from reallocating
    // while they are dispatched.
    window.received.reserve(400);
    constexpr int kBurst = 100;
    const auto burst = [&] {
      for (int i = 0; i < kBurst; ++i) clients.Post(Client::Recorder, kEventLevel, 0);
    };
    // This unmeasured burst, drained straight away, is the one that grows the queue; only the
    // second burst is counted.
    burst();
    QCoreApplication::sendPostedEvents(&window);

    // The thread is made first: making one allocates.
    std::atomic<bool> go{false};
    // The -1 start value means the final comparison with 0 fails if the thread never stores a
    // result.
    std::atomic<long> during{-1};
    std::thread engine([&] {
      while (!go) std::this_thread::yield();
      // The count is taken inside the thread after it sees go, so the cost of creating the thread
      // is not included.
      const long before = test_support::AllocationCount();
      burst();
      during = test_support::AllocationCount() - before;
    });
    go = true;
    engine.join();
    QCoreApplication::sendPostedEvents(&window);
    QCOMPARE(during.load(), 0L);
    QCOMPARE(window.received.size(), std::size_t{2 * kBurst});
  }

  // A window that stops reading its events still gets every one of them.
  void EventsBeyondThePoolStillArrive() {
    ClientSlots clients;
    WindowRegistry registry(clients);
    RecordingWindow window(registry, Client::Recorder);
    // The parameter is cast to uint8_t, so it wraps: 999 becomes 999 - 3 × 256 = 231, which is
    // what the last check expects.
    for (int i = 0; i < 1000; ++i)
      clients.Post(Client::Recorder, kEventLevel, static_cast<uint8_t>(i));
    QCoreApplication::sendPostedEvents(&window);
    QCOMPARE(window.received.size(), std::size_t{1000});
    QCOMPARE(window.received.back().second, 999 % 256);
  }

  void AClosedWindowReceivesNothing() {
    ClientSlots clients;
    WindowRegistry registry(clients);
    auto* window = new RecordingWindow(registry, Client::Recorder);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // WA_DeleteOnClose makes the window delete itself once closed, so the test does not touch it
    // after this call; the lambda waits for the Recorder slot to empty.
    QVERIFY(CloseAndWait(window, [&] { return !clients.IsFilled(Client::Recorder); }));
    // Post reports false when no window fills the client's slot.
    QVERIFY(!clients.Post(Client::Recorder, kEventRecordStopped, 0));
    QVERIFY(registry.Window(Client::Recorder) == nullptr);
  }

  void FrameSlotsFollowTheWindow() {
    ClientSlots clients;
    WindowRegistry registry(clients);
    auto* display = new QLabel;
    // A plain QLabel fills the frame slot. Deleting it, with no Unregister call, is enough to
    // empty the slot, and Post to the empty slot then fails.
    registry.Fill(WindowSlot::Display, display);
    QCOMPARE(registry.Window(WindowSlot::Display), display);
    delete display;
    QVERIFY(registry.Window(WindowSlot::Display) == nullptr);
    QVERIFY(!registry.Post(WindowSlot::Display, kEventRedraw));
  }

  // Doubling the font's point size must enlarge both axes, and Rect's top-left must equal Point
  // for the same coordinates.
  void DialogUnitsScaleWithTheFont() {
    QFont small("Sans", 8);
    QFont large("Sans", 16);
    const DialogUnits a(small), b(large);
    QVERIFY(a.X(320) > 0);
    QVERIFY(b.X(320) > a.X(320));
    QVERIFY(b.Y(220) > a.Y(220));
    QCOMPARE(a.Rect(4, 8, 40, 16).topLeft(), a.Point(4, 8));
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::WindowFrameworkTest)
#include "window_framework_test.moc"
