#pragma once

// Drives the window's modal dialogs from the event loop: every few
// milliseconds it looks for a visible dialog and hands it to the handler
// registered for its class, so a test can click a button that opens a dialog
// and still decide how the dialog is answered.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class WindowBot : public QObject {
public:
    using Handler = std::function<void(QDialog *)>;

    struct Seen {
        QString className;
        QString title;    // the title bar text
        QString message;  // the message box text, when it is one
        qint64 atMs;      // since the bot was made
    };

    WindowBot()
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(15);
    }

    // A handler for a dialog class; it runs once per showing (until the dialog
    // hides again), and is dropped after `times` uses when times > 0.
    void On(const QString &className, Handler handler, int times = 0)
    {
        m_handlers[className] = {std::move(handler), times};
    }
    void Off(const QString &className) { m_handlers.remove(className); }

    QList<Seen> seen() const { return m_seen; }
    int Count(const QString &className) const
    {
        int n = 0;
        for (const Seen &s : m_seen)
            n += s.className == className;
        return n;
    }
    QStringList Messages() const
    {
        QStringList out;
        for (const Seen &s : m_seen)
            if (s.className == "MessageBoxForm")
                out << s.message;
        return out;
    }
    qint64 Elapsed() const { return m_clock.elapsed(); }

    static QString TitleOf(QWidget *dialog)
    {
        auto *label = dialog->findChild<QLabel *>("TitleName");
        return label ? label->text() : QString();
    }
    static void Click(QWidget *dialog, const char *button)
    {
        if (auto *b = dialog->findChild<QAbstractButton *>(button))
            b->click();
    }
    static void Type(QWidget *dialog, const char *field, const QString &text)
    {
        if (auto *e = dialog->findChild<QLineEdit *>(field))
            e->setText(text);
    }

private:
    struct Entry {
        Handler handler;
        int times;
    };

    void Tick()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(w);
            if (!d)
                continue;
            if (!d->isVisible()) {
                m_handled.remove(d);
                continue;
            }
            if (m_handled.contains(d))
                continue;
            const QString cls = QString::fromLatin1(d->metaObject()->className());
            auto it = m_handlers.find(cls);
            if (it == m_handlers.end())
                continue;
            m_handled.insert(d, true);
            Seen s{cls, TitleOf(d), QString(), m_clock.elapsed()};
            if (auto *msg = d->findChild<QLabel *>("FirstString"))
                s.message = msg->text();
            m_seen << s;
            Handler h = it->handler;
            if (it->times > 0 && --it->times == 0)
                m_handlers.erase(it);
            // Run outside the timer slot: the handler may close the dialog,
            // which returns from a nested event loop.
            QTimer::singleShot(0, d, [this, h, d] {
                if (d->isVisible())
                    h(d);
                // Closed by the handler: the next showing is a new one, even
                // if it comes before the next look.
                if (!d->isVisible())
                    m_handled.remove(d);
            });
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    QHash<QString, Entry> m_handlers;
    QHash<QDialog *, bool> m_handled;
    QList<Seen> m_seen;
};
