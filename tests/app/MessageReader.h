#pragma once
// Reads and closes every message box that shows while it lives, as a user who reads each message would.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

class TMessageReader {
public:
    // Seen runs with each box before it is read and closed.
    explicit TMessageReader(std::function<void(QMessageBox *)> Seen = {}) : FSeen(std::move(Seen))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                if (FSeen)
                    FSeen(Box);
                Messages << Box->text();
                Box->close();
            }
        });
        FTimer.start(5);
    }
    TMessageReader(const TMessageReader &) = delete;
    TMessageReader &operator=(const TMessageReader &) = delete;

    QStringList Messages;

private:
    std::function<void(QMessageBox *)> FSeen;
    QTimer FTimer;
};
