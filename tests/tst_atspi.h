#pragma once

// The test is whole in this header, so that it also compiles where no build makes
// its meta-object code (the Windows check compiles every source it finds).
#include "ui/Accessibility.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// An object of the accessibility tree: the bus name of its application and its path.
struct Node
{
    QString service;
    QDBusObjectPath path;
};

inline QDBusArgument &operator<<(QDBusArgument &argument, const Node &node)
{
    argument.beginStructure();
    argument << node.service << node.path;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, Node &node)
{
    argument.beginStructure();
    argument >> node.service >> node.path;
    argument.endStructure();
    return argument;
}


Q_DECLARE_METATYPE(Node)

// What an object says of itself.
struct Announced
{
    Node node;
    QString role;
    QString name;
    QString description;
};

inline const QString Accessible = QStringLiteral("org.a11y.atspi.Accessible");

// The signals of state changes that the program sends on the accessibility bus.
class StateChanges : public QObject
{
    Q_OBJECT

public:
    QList<std::pair<QString, QString>> seen; // path, kind and detail ("showing 1")

public Q_SLOTS:
    void changed(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        seen.append({message.path(),
            u"%1 %2"_s.arg(arguments.value(0).toString()).arg(arguments.value(1).toInt())});
    }
};

inline QString findLauncher()
{
    for (const char *path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}


// The window as a screen reader meets it on the Linux desktop's accessibility bus
// (AT-SPI): the real program on a display of its own, with a session bus and an
// accessibility bus of the test's own. The tree names the controls by their
// captions; a refused export marks the boxes it highlights and raises an alert
// with its sentence. Skipped where the buses or a display cannot be started.
class TestAtSpi : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir runtime;
    QList<QProcess *> processes;
    QProcess *program = nullptr;
    QString sessionAddress;
    QString a11yAddress;
    StateChanges changes;

    QDBusConnection a11y() const { return QDBusConnection(u"a11y"_s); }

    QProcess *start(const QString &executable, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        auto *process = new QProcess(this);
        process->setProcessEnvironment(environment);
        process->start(executable, arguments);
        processes.prepend(process);
        return process;
    }

    // The first line the process writes, within a few seconds.
    static QString firstLine(QProcess *process)
    {
        for (int i = 0; i < 50 && !process->canReadLine(); ++i)
            process->waitForReadyRead(100);
        return QString::fromUtf8(process->readLine()).trimmed();
    }

    QDBusMessage call(const Node &node, const QString &interface, const QString &method,
        const QList<QVariant> &arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path.path(), interface, method);
        message.setArguments(arguments);
        return a11y().call(message, QDBus::Block, 5000);
    }

    QString property(const Node &node, const QString &name) const
    {
        const QDBusMessage reply
            = call(node, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {Accessible, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }

    QList<Node> children(const Node &node) const
    {
        const QDBusMessage reply = call(node, Accessible, u"GetChildren"_s);
        return qdbus_cast<QList<Node>>(reply.arguments().value(0));
    }

    void walk(const Node &node, QList<Announced> &found, int depth = 0) const
    {
        if (depth > 12)
            return;
        const QDBusMessage role = call(node, Accessible, u"GetRoleName"_s);
        found.append({node, role.arguments().value(0).toString(), property(node, u"Name"_s),
            property(node, u"Description"_s)});
        for (const Node &child : children(node))
            walk(child, found, depth + 1);
    }

    // The program's application in the registry's tree.
    std::optional<Node> application() const
    {
        const Node root{u"org.a11y.atspi.Registry"_s, QDBusObjectPath(u"/org/a11y/atspi/accessible/root"_s)};
        for (const Node &app : children(root)) {
            if (property(app, u"Name"_s) == u"Gera XML Redução Z")
                return app;
        }
        return std::nullopt;
    }

    QList<Announced> tree() const
    {
        QList<Announced> found;
        if (const std::optional<Node> app = application())
            walk(*app, found);
        return found;
    }

    // The object of that name, not the caption that gives it.
    static std::optional<Announced> named(const QList<Announced> &tree, const QString &name)
    {
        for (const Announced &object : tree) {
            if (object.name == name && object.role != u"label")
                return object;
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qDBusRegisterMetaType<Node>();
        qDBusRegisterMetaType<QList<Node>>();
        const QString busDaemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        const QString display = QStandardPaths::findExecutable(u"Xvfb"_s);
        const QString launcher = findLauncher();
        if (busDaemon.isEmpty() || display.isEmpty() || launcher.isEmpty())
            QSKIP("No accessibility bus here: dbus-daemon, Xvfb or at-spi-bus-launcher is missing.");
        QVERIFY(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        sessionAddress = firstLine(start(busDaemon, {u"--session"_s, u"--nofork"_s, u"--print-address"_s}, environment));
        const QString displayNumber
            = firstLine(start(display, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1600x1200x24"_s,
                                           u"-nolisten"_s, u"tcp"_s},
                environment));
        if (sessionAddress.isEmpty() || displayNumber.isEmpty())
            QSKIP("The session bus or the display did not start.");
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, sessionAddress);
        environment.insert(u"DISPLAY"_s, u':' + displayNumber);
        start(launcher, {u"--launch-immediately"_s}, environment);

        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, u"session"_s);
        QVERIFY(session.isConnected());
        for (int i = 0; i < 50 && a11yAddress.isEmpty(); ++i) {
            const QDBusReply<QString> address = session.call(QDBusMessage::createMethodCall(
                u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s));
            if (address.isValid())
                a11yAddress = address.value();
            else
                QTest::qWait(100);
        }
        if (a11yAddress.isEmpty())
            QSKIP("The accessibility bus did not start.");
        QVERIFY(QDBusConnection::connectToBus(a11yAddress, u"a11y"_s).isConnected());
        QVERIFY(a11y().connect({}, {}, u"org.a11y.atspi.Event.Object"_s, u"StateChanged"_s, &changes,
            SLOT(changed(QDBusMessage))));
        // The program sends the changes that someone listens to.
        const QDBusMessage listen = a11y().call(QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_s,
            u"/org/a11y/atspi/registry"_s, u"org.a11y.atspi.Registry"_s, u"RegisterEvent"_s)
                                                   << u"object:state-changed"_s);
        QVERIFY2(listen.type() != QDBusMessage::ErrorMessage, qPrintable(listen.errorMessage()));

        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.insert(u"LANG"_s, u"pt_BR.UTF-8"_s);
        program = start(qEnvironmentVariable("REDUCAOZ_PROGRAM"), {}, environment);
        QVERIFY(program->waitForStarted());
        for (int i = 0; i < 300 && !application() && program->state() == QProcess::Running; ++i)
            QTest::qWait(100);
        QVERIFY2(application(), program->readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        for (QProcess *process : std::as_const(processes)) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
        }
        QDBusConnection::disconnectFromBus(u"a11y"_s);
        QDBusConnection::disconnectFromBus(u"session"_s);
    }

    // The controls a screen reader walks, named by their captions.
    void treeNamesTheControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::newRow("an edit box") << u"Cro:"_s << u"text"_s;
        QTest::newRow("the masked time") << u"Hora:"_s << u"text"_s;
        QTest::newRow("a list that takes typing") << u"Marca:"_s << u"combo box"_s;
        QTest::newRow("a date box") << u"Data Hora:"_s << u"spin box"_s;
        QTest::newRow("an image button") << u"Gerar XML"_s << u"push button"_s;
        QTest::newRow("the totalizer list") << u"Totalizadores"_s << u"table"_s;
    }
    void treeNamesTheControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, role);
        const std::optional<Announced> control = named(tree(), name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->role, role);
    }

    // The export button pressed as a screen reader presses it, with every box empty:
    // each highlighted box says it was refused, and the sentence comes as an alert
    // that appears.
    void refusedExportRaisesAnAlert()
    {
        const std::optional<Announced> button = named(tree(), u"Gerar XML"_s);
        QVERIFY(button);
        const QDBusMessage pressed = call(button->node, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {0});
        QVERIFY2(pressed.type() != QDBusMessage::ErrorMessage, qPrintable(pressed.errorMessage()));

        const QString sentence = u"Preencha os Campos em Destaque."_s;
        QTRY_VERIFY_WITH_TIMEOUT(named(tree(), sentence).has_value(), 5000);
        const QList<Announced> after = tree();
        const Announced alert = *named(after, sentence);
        QCOMPARE(alert.role, u"alert message"_s);
        QTRY_VERIFY(changes.seen.contains(std::pair{alert.node.path.path(), u"showing 1"_s}));
        for (const QString &box : {u"Marca:"_s, u"Cro:"_s, u"Hora:"_s, u"Nº ECF"_s})
            QCOMPARE(named(after, box)->description, InvalidDescription.toString());
        // Not required, never highlighted.
        QCOMPARE(named(after, u"Data Hora:"_s)->description, QString());
        QCOMPARE(named(after, u"Valor:"_s)->description, QString());
    }
};
