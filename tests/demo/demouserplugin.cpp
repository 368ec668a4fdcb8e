// A stand-in for the person in front of the demo: a Qt input plugin that the
// demo test loads into the unchanged program (QT_QPA_GENERIC_PLUGINS). It
// answers the log-in dialog once with the account from its environment and,
// when asked to, closes the main window once the repository is shown, as a
// user who has seen enough.
//
//   TARVIK_DEMO_TEST_USER, TARVIK_DEMO_TEST_PASSWORD   the account to log in with
//   TARVIK_DEMO_TEST_THEN=close                        close the window afterwards

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

namespace {

class DemoUser : public QObject
{
public:
    DemoUser()
        : m_user(qEnvironmentVariable("TARVIK_DEMO_TEST_USER")),
          m_password(qEnvironmentVariable("TARVIK_DEMO_TEST_PASSWORD")),
          m_close(qEnvironmentVariable("TARVIK_DEMO_TEST_THEN") == QLatin1String("close"))
    {
        connect(&m_look, &QTimer::timeout, this, [this] { Look(); });
        m_look.start(50);
    }

private:
    void Look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (!m_loggedIn && w->inherits("LoginForm")) {
                m_loggedIn = true;
                auto* dialog = static_cast<QDialog*>(w);
                // Outside the timer's slot: the click ends the dialog's own loop.
                QTimer::singleShot(0, dialog, [this, dialog] {
                    dialog->findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(m_user);
                    dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(m_password);
                    dialog->findChild<QAbstractButton*>(QStringLiteral("okButton"))->click();
                });
                return;
            }
            auto* window = qobject_cast<QMainWindow*>(w);
            if (m_loggedIn && m_close && window) {
                auto* tree = window->findChild<QAbstractItemView*>(QStringLiteral("RepositoryTree"));
                if (tree && tree->model() && tree->model()->rowCount() > 0) {
                    m_look.stop();
                    QTimer::singleShot(0, window, [window] { window->close(); });
                }
            }
        }
    }

    const QString m_user;
    const QString m_password;
    const bool m_close;
    bool m_loggedIn = false;
    QTimer m_look;
};

} // namespace

class DemoUserPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "demouser.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("tarvikdemouser"), Qt::CaseInsensitive) == 0 ? new DemoUser : nullptr;
    }
};

#include "demouserplugin.moc"
