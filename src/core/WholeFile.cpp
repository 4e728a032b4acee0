#include "core/WholeFile.h"

#include "core/Errors.h"
#include "core/Interruption.h"
#include "core/SystemReason.h"
#include "core/WholeFilePlatform.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace WholeFile {

namespace {

// A 64-bit number in 13 digits of base 36, as the temporary and record names carry it.
QString digits(quint64 number)
{
    constexpr QStringView Digits = u"0123456789abcdefghijklmnopqrstuvwxyz";
    std::array<QChar, 13> text;
    for (auto at = text.rbegin(); at != text.rend(); ++at, number /= 36)
        *at = Digits[qsizetype(number % 36)];
    return QString(text.data(), qsizetype(text.size()));
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString temporaryName(const QString &name, quint64 number)
{
    const QString tail = u'.' + digits(number) + u".tmp"_s;
    // A name takes at most 255 bytes in a folder, which an ASCII name counts in
    // characters; any other in the bytes of the system's encoding.
    constexpr qsizetype MostBytes = 255;
    if (1 + name.size() + tail.size() <= MostBytes && isAscii(name))
        return u'.' + name + tail;
    QString kept = name;
    while (kept.size() > 1 && QFile::encodeName(u'.' + kept + tail).size() > MostBytes)
        kept.chop(kept.at(kept.size() - 1).isLowSurrogate() ? 2 : 1);
    return u'.' + kept + tail;
}

namespace {

using namespace Platform;

QString newTemporaryName(const QString &name)
{
    return temporaryName(name, QRandomGenerator::global()->generate64());
}

// The record of a run: a hidden file in its folder, made before the run makes any
// other name there. It names the run's process and each file's name; each new file
// under its temporary name (with its device and inode) as soon as it is made, before
// its bytes; what stood under each name (a file's device and inode, or "-" for a free
// name) before the name is replaced; and last that every name has its new file. What a
// run leaves is found through it, and a file is taken for the run's only when it is
// the very file the record names, never by the look of its name.
//
//   gera-xml-reducao-z: registro de uma gravacao, versao 1
//   processo <machine> <boot> <process> <start>
//   arquivo <index> <name> <aside name>
//   novo <index> <temporary name> <device>:<inode>
//   antigo <index> <temporary name> <device>:<inode> | -
//   inteira
//
// Fields are separated by tabs, names percent-encoded; a later line of a kind and an
// index stands for an earlier one. A later "processo" line is a run that took the
// record over to put it right.
constexpr QLatin1String RecordPrefix(".gera-xml-reducao-z.");
constexpr QLatin1String RecordSuffix(".registro");
constexpr QByteArrayView RecordHeader = "gera-xml-reducao-z: registro de uma gravacao, versao 1\n";
// Far more than a run of every reduction a fiscal memory holds needs.
constexpr qsizetype RecordLimit = 256 * 1024 * 1024;

QString newRecordName()
{
    return RecordPrefix + digits(QRandomGenerator::global()->generate64()) + RecordSuffix;
}

bool isRecordName(const QString &name)
{
    if (name.size() != RecordPrefix.size() + 13 + RecordSuffix.size() || !name.startsWith(RecordPrefix)
        || !name.endsWith(RecordSuffix))
        return false;
    const QStringView number = QStringView(name).sliced(RecordPrefix.size(), 13);
    return std::all_of(
        number.begin(), number.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'); });
}

// One file of a run, as the run and its record know it.
struct Member
{
    QString name;
    QString aside; // the old file's where the two cannot exchange; a freed name's file while it is looked at
    QString temporary; // the new file's until it takes its name; the old file's after the two exchange
    FileId created; // the new file, once it is made
    std::optional<FileId> old; // once the name is about to be replaced: what stood there, null for nothing
    // Known to the run itself, not to its record:
    bool placed = false; // the new file took its name
    QString oldAt; // where the old file went when the new one took its name
};

QByteArray field(const QString &text)
{
    // The program's own names need no encoding: letters, digits, "-", ".", "_" and "~".
    const auto unreserved = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'.' || c == u'_' || c == u'~';
    };
    if (std::all_of(text.begin(), text.end(), unreserved))
        return text.toLatin1();
    return QFile::encodeName(text).toPercentEncoding();
}

QString textOf(const QByteArray &field)
{
    return QFile::decodeName(QByteArray::fromPercentEncoding(field));
}

QByteArray line(const QList<QByteArray> &fields)
{
    return fields.join('\t') + '\n';
}

QByteArray processLine(const Process &process)
{
    return line({"processo", field(process.machine), field(process.boot), QByteArray::number(process.id),
        field(process.start)});
}

QByteArray idField(FileId id)
{
    return id.isNull() ? QByteArray("-") : QByteArray::number(id.device) + ':' + QByteArray::number(id.file);
}

std::optional<FileId> idOf(const QByteArray &field)
{
    if (field == "-")
        return FileId{};
    const QList<QByteArray> parts = field.split(':');
    bool device = false;
    bool file = false;
    const FileId id{parts.value(0).toULongLong(&device), parts.value(1).toULongLong(&file)};
    if (parts.size() != 2 || !device || !file)
        return std::nullopt;
    return id;
}

QByteArray memberLine(qsizetype index, const Member &member)
{
    return line({"arquivo", QByteArray::number(index), field(member.name), field(member.aside)});
}

QByteArray createdLine(qsizetype index, const Member &member)
{
    return line({"novo", QByteArray::number(index), field(member.temporary), idField(member.created)});
}

QByteArray oldLine(qsizetype index, const Member &member)
{
    return line({"antigo", QByteArray::number(index), field(member.temporary), idField(member.old.value_or(FileId{}))});
}

constexpr QByteArrayView WholeLine = "inteira\n";

struct Record
{
    Process owner;
    std::vector<Member> members;
    bool whole = false;
};

// A record as a run wrote it; nothing for any other content, which is then no
// record of this program's and is left alone.
std::optional<Record> parseRecord(const QByteArray &bytes)
{
    if (!bytes.startsWith(RecordHeader))
        return std::nullopt;
    Record record;
    bool owned = false;
    // A line that a kill cut short has no line end, and is not read.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    const QList<QByteArray> lines = bytes.sliced(RecordHeader.size(), end - RecordHeader.size()).split('\n');
    for (const QByteArray &text : lines) {
        if (text.isEmpty())
            continue;
        const QList<QByteArray> fields = text.split('\t');
        const QByteArray &kind = fields.constFirst();
        bool valid = false;
        const qsizetype index = fields.size() > 1 ? fields.at(1).toLongLong(&valid) : -1;
        const bool known = valid && index >= 0 && index < qsizetype(record.members.size());
        const std::optional<FileId> id = fields.size() == 4 ? idOf(fields.at(3)) : std::nullopt;
        if (kind == "processo" && fields.size() == 5) {
            record.owner
                = {textOf(fields.at(1)), textOf(fields.at(2)), fields.at(3).toLongLong(), textOf(fields.at(4))};
            owned = true;
        } else if (kind == "arquivo" && fields.size() == 4 && valid && index == qsizetype(record.members.size())) {
            record.members.push_back({textOf(fields.at(2)), textOf(fields.at(3)), {}, {}, {}, false, {}});
        } else if (kind == "novo" && known && id && !id->isNull()) {
            record.members[size_t(index)].temporary = textOf(fields.at(2));
            record.members[size_t(index)].created = *id;
        } else if (kind == "antigo" && known && id) {
            record.members[size_t(index)].temporary = textOf(fields.at(2));
            record.members[size_t(index)].old = *id;
        } else if (text == WholeLine.chopped(1)) {
            record.whole = true;
        } else {
            return std::nullopt;
        }
    }
    if (!owned)
        return std::nullopt;
    return record;
}

QString notAFile()
{
    return u"esse nome é de algo que não é um arquivo comum"_s;
}

QString othersFile()
{
    return u"o arquivo que tem esse nome é de outro usuário, e a pasta só deixa cada usuário substituir os "
           u"próprios arquivos"_s;
}

QString takenNote(const QString &name)
{
    return u"O arquivo \"%1\" foi gravado por outro programa durante esta gravação e ficou como ele o deixou."_s.arg(
        name);
}

QString unrestoredNote(const QString &name, const QString &reason, const QString &oldAt = {})
{
    QString note = u"Não foi possível deixar \"%1\" como estava: %2"_s.arg(name, SystemReason::sentenceEnd(reason));
    if (!oldAt.isEmpty())
        note += u" O arquivo anterior ficou em \"%1\"."_s.arg(oldAt);
    return note;
}

// How putting a name back went: whether it left anything of the run, and what the
// operator should hear of it.
struct Undone
{
    bool clean = true;
    QStringList notes;
};

// The folder's entries as one member of a run sees them.
class MemberFiles
{
public:
    MemberFiles(Folder &folder, const Member &member)
        : m_folder(folder)
        , m_member(member)
    { }

    std::optional<Entry> at(const QString &name) const
    {
        Entry entry;
        if (!m_folder.look(name, entry).done())
            return std::nullopt;
        return entry;
    }

    bool holds(const QString &name, FileId id) const
    {
        if (id.isNull() || name.isEmpty())
            return false;
        const std::optional<Entry> entry = at(name);
        return entry && entry->exists() && entry->id == id;
    }

    // Where the old file stands once the run moved it off its name: under the new
    // file's temporary name after the two exchanged, or aside.
    QString oldPlace() const
    {
        const FileId old = m_member.old.value_or(FileId{});
        for (const QString &place : {m_member.temporary, m_member.aside}) {
            if (holds(place, old))
                return place;
        }
        return {};
    }

    // Removes a name of the run's when it holds `id`.
    void removeIfHolds(const QString &place, FileId id, Undone &undone) const
    {
        if (holds(place, id))
            remove(place, undone);
    }

    void remove(const QString &place, Undone &undone) const
    {
        if (const Result removed = m_folder.remove(place); !removed.done() && removed.kind != Result::Kind::Missing) {
            undone.clean = false;
            undone.notes << u"O arquivo temporário \"%1\" ficou na pasta: %2"_s.arg(
                place, SystemReason::sentenceEnd(removed.reason));
        }
    }

private:
    Folder &m_folder;
    const Member &m_member;
};

// The old file back under its name, over the run's file, in one step where the
// system has one; another writer's file that came under the name just before keeps
// the name.
void putOldBack(Folder &folder, const Member &member, const QString &oldAt, Undone &undone)
{
    const MemberFiles files(folder, member);
    const Result exchanged = folder.exchange(oldAt, member.name);
    if (exchanged.done()) {
        if (files.holds(oldAt, member.created))
            return;
        folder.exchange(oldAt, member.name);
        files.remove(oldAt, undone);
        undone.notes << takenNote(member.name);
        return;
    }
    Result moved = exchanged;
    if (exchanged.kind == Result::Kind::Unsupported) {
        if (!files.holds(member.name, member.created)) {
            files.remove(oldAt, undone);
            undone.notes << takenNote(member.name);
            return;
        }
        moved = folder.move(oldAt, member.name, true);
        if (moved.done())
            return;
    }
    undone.clean = false;
    undone.notes << unrestoredNote(member.name, moved.reason, oldAt);
}

// A name that was free before the run freed again, only of the run's file: the file
// moves aside to be looked at, and another writer's goes back.
void freeName(Folder &folder, const Member &member, Undone &undone)
{
    const MemberFiles files(folder, member);
    const Result moved = folder.move(member.name, member.aside, false);
    if (moved.kind == Result::Kind::Missing)
        return;
    if (!moved.done()) {
        undone.clean = false;
        undone.notes << unrestoredNote(member.name, moved.reason);
        return;
    }
    if (files.holds(member.aside, member.created))
        return;
    undone.notes << takenNote(member.name);
    if (!folder.move(member.aside, member.name, false).done()) {
        undone.clean = false;
        undone.notes << u"Esse arquivo ficou em \"%1\"."_s.arg(member.aside);
    }
}

// Puts the name of a member of a run that did not end whole back as it was before
// the run, and removes what the run made for it: the same for the run that fails and
// for a later run that puts a killed one right. Only the files the record names are
// moved or removed, each found by its device and inode.
Undone undo(Folder &folder, const Member &member)
{
    Undone undone;
    if (member.created.isNull())
        return undone; // nothing was made for it
    const MemberFiles files(folder, member);
    if (member.old) {
        const QString oldAt = files.oldPlace();
        Entry atName;
        if (const Result looked = folder.look(member.name, atName); !looked.done()) {
            // What the name holds cannot be told: nothing of it is touched.
            undone.clean = false;
            undone.notes << unrestoredNote(member.name, looked.reason, oldAt);
            return undone;
        }
        if (atName.exists() && atName.id == member.created) {
            if (!oldAt.isEmpty())
                putOldBack(folder, member, oldAt, undone);
            else if (member.old->isNull())
                freeName(folder, member, undone);
            else // the old file is no longer where the run put it: the name keeps the new one
                undone.notes << unrestoredNote(member.name, SystemReason::fromErrno(ENOENT));
        } else if (oldAt.isEmpty()) {
            if (member.placed && atName.exists())
                undone.notes << takenNote(member.name);
        } else {
            if (!atName.exists()) {
                // Stopped between the two steps of a replacement that has no single one.
                if (const Result moved = folder.move(oldAt, member.name, false); !moved.done()) {
                    undone.clean = false;
                    undone.notes << unrestoredNote(member.name, moved.reason, oldAt);
                }
            } else if (atName.id == *member.old) {
                files.remove(oldAt, undone); // a second link of the old file
            } else {
                // Another writer replaced the run's file: the old one would have gone
                // with that replacement.
                files.remove(oldAt, undone);
                undone.notes << takenNote(member.name);
            }
        }
    }
    files.removeIfHolds(member.temporary, member.created, undone);
    files.removeIfHolds(member.aside, member.created, undone);
    return undone;
}

// The run is whole: what stood under a member's name goes.
bool discard(Folder &folder, const Member &member)
{
    Undone undone;
    const MemberFiles files(folder, member);
    for (const QString &place : {member.temporary, member.aside}) {
        files.removeIfHolds(place, member.old.value_or(FileId{}), undone);
        files.removeIfHolds(place, member.created, undone);
    }
    return undone.clean;
}

// Runs that were killed in this folder, once their process is gone: each name put
// back, or, where the run had given every name its new file, the old files removed.
// A record that is another's, unreadable or not this program's is left alone.
void putRightEndedRuns(Folder &folder)
{
    for (const QString &name : folder.names(RecordPrefix, RecordSuffix)) {
        QByteArray bytes;
        if (!isRecordName(name) || !folder.readOwn(name, RecordLimit, bytes).done())
            continue;
        const std::optional<Record> record = parseRecord(bytes);
        if (!record || !hasEnded(record->owner))
            continue;
        // Taken over under another name, with this process as its owner, so that a
        // run that starts meanwhile leaves it to this one.
        const QString taken = newRecordName();
        if (!folder.move(name, taken, false).done())
            continue;
        if (folder.openRecord(taken, false).done())
            folder.appendRecord(processLine(currentProcess()));
        folder.closeRecord();
        bool clean = true;
        if (record->whole) {
            for (const Member &member : record->members)
                clean = discard(folder, member) && clean;
        } else {
            for (auto member = record->members.rbegin(); member != record->members.rend(); ++member)
                clean = undo(folder, *member).clean && clean;
        }
        folder.flushNames();
        if (clean)
            folder.remove(taken);
    }
}

// Calls work(i) once for each i below count, from up to eight threads (fewer where
// the system gives no more): the steps of a run that the disk takes better together
// than one after the other. What a call throws is thrown again once every call
// ended; the calls not begun by then are not made.
template <typename Work> void inParallel(qsizetype count, Work work)
{
    constexpr qsizetype Threads = 8;
    std::atomic<qsizetype> next = 0;
    std::exception_ptr thrown;
    std::atomic_flag throwing;
    const auto worker = [&] {
        try {
            for (qsizetype i = next++; i < count; i = next++)
                work(i);
        } catch (...) {
            next = count;
            if (!throwing.test_and_set())
                thrown = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(std::clamp<qsizetype>(count - 1, 0, Threads - 1)));
    try {
        while (qsizetype(helpers.size()) + 1 < std::min(Threads, count))
            helpers.emplace_back(worker);
    } catch (const std::system_error &) {
        // No more threads: those there are do the work.
    }
    worker();
    for (std::thread &helper : helpers)
        helper.join();
    if (thrown)
        std::rethrow_exception(thrown);
}

// One run in a folder that is open and put right.
class Run
{
public:
    Run(Folder &folder, const QString &shownFolder, const QList<File> &files, const Options &options)
        : m_folder(folder)
        , m_shownFolder(shownFolder)
        , m_files(files)
        , m_options(options)
        , m_members(size_t(files.size()))
        , m_new(size_t(files.size()))
    {
        for (qsizetype i = 0; i < files.size(); ++i) {
            Member &member = m_members[size_t(i)];
            member.name = files.at(i).name;
            member.aside = newTemporaryName(member.name);
        }
    }

    // A run left by an exception of its own (a test's hook, memory) is put back, or
    // finished once it was whole.
    ~Run()
    {
        if (m_stage == Stage::Ended)
            return;
        if (m_stage == Stage::Whole) {
            for (const Member &member : m_members)
                discardOld(member);
            end(true);
        } else {
            end(putBack().clean);
        }
    }

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    // The record, before any other name: the process and each file's name.
    void start()
    {
        m_record = newRecordName();
        Result made = m_folder.openRecord(m_record, true);
        for (int attempt = 0; made.kind == Result::Kind::Taken && attempt < 100; ++attempt)
            made = m_folder.openRecord(m_record = newRecordName(), true);
        if (!made.done()) {
            m_record.clear();
            fail(0, made.reason);
        }
        QByteArray plan = RecordHeader.toByteArray() + processLine(currentProcess());
        for (qsizetype i = 0; i < qsizetype(m_members.size()); ++i)
            plan += memberLine(i, m_members[size_t(i)]);
        record(0, plan);
    }

    void write(qsizetype index)
    {
        stopIfAsked();
        Member &member = m_members[size_t(index)];
        NewFile &file = m_new[size_t(index)];
        underTemporaryName(index, [&] { return m_folder.create(file); });
        member.temporary = file.temporary;
        member.created = file.id;
        record(index, createdLine(index, member));
        if (const Result filled = m_folder.fill(file, m_files.at(index).bytes); !filled.done())
            fail(index, filled.reason);
        between(Step::Written, index);
    }

    // Every file's bytes on disk, several files at a time, so that the disk takes
    // them together rather than one after the other; then the record and the
    // temporary names, before any name is replaced.
    void ready()
    {
        stopIfAsked();
        if (const std::optional<std::pair<qsizetype, QString>> failed = syncAll())
            fail(failed->first, failed->second);
        if (const Result flushed = m_folder.flushRecord(); !flushed.done())
            fail(0, flushed.reason);
        if (const Result flushed = m_folder.flushNames(); !flushed.done())
            fail(0, flushed.reason);
    }

    void replace(qsizetype index)
    {
        stopIfAsked();
        between(Step::Replacing, index);
        Member &member = m_members[size_t(index)];
        NewFile &file = m_new[size_t(index)];
        Entry entry;
        if (const Result looked = m_folder.look(member.name, entry); !looked.done())
            fail(index, looked.reason);
        Result placed;
        switch (entry.kind) {
        case Entry::Kind::Folder:
            fail(index, SystemReason::fromErrno(EISDIR));
        case Entry::Kind::Other:
            fail(index, notAFile());
        case Entry::Kind::Missing:
            // A file that came under the name meanwhile is not replaced unseen.
            member.old = FileId{};
            record(index, oldLine(index, member));
            placed = m_folder.place(file, member.name);
            break;
        case Entry::Kind::File:
        case Entry::Kind::Link: {
            // What stands there, a link itself, moves aside; the name is never
            // without a file.
            underTemporaryName(index, [&] { return m_folder.name(file); });
            member.temporary = file.temporary;
            member.old = entry.id;
            record(index, oldLine(index, member));
            QString oldAt = member.temporary;
            placed = m_folder.exchange(file.temporary, member.name);
            if (placed.kind == Result::Kind::Unsupported) {
                placed = m_folder.replaceKeeping(file, member.name, member.aside);
                oldAt = member.aside;
            }
            // Another writer's file that came under the name since it was looked at
            // is the one this run replaced.
            Entry displaced;
            if (placed.done() && m_folder.look(oldAt, displaced).done() && displaced.exists()
                && displaced.id != entry.id) {
                member.old = displaced.id;
                record(index, oldLine(index, member));
            }
            member.oldAt = oldAt;
            break;
        }
        }
        if (!placed.done())
            fail(index, placed.reason);
        member.placed = true;
        m_folder.release(file);
        between(Step::Replaced, index);
    }

    // Every name has its new file: once the record says so, the run is whole
    // whatever stops it, and the old files go.
    void finish()
    {
        stopIfAsked();
        const qsizetype last = m_files.size() - 1;
        if (const Result flushed = m_folder.flushNames(); !flushed.done())
            fail(last, flushed.reason);
        record(last, WholeLine.toByteArray());
        if (const Result flushed = m_folder.flushRecord(); !flushed.done())
            fail(last, flushed.reason);
        m_stage = Stage::Whole;
        // Each old file goes on its own, several at a time: freeing a file's space
        // takes the file system longer than making one.
        std::vector<char> discarded(m_members.size(), false);
        inParallel(qsizetype(m_members.size()), [&](qsizetype i) {
            between(Step::Discarding, i);
            discarded[size_t(i)] = discardOld(m_members[size_t(i)]);
        });
        const bool clean = std::all_of(discarded.begin(), discarded.end(), [](char done) { return done; });
        // A record kept for what could not be removed lets a later run remove it.
        end(clean);
    }

private:
    enum class Stage { Running, Whole, Ended };

    // Syncs every new file; the first file that failed and the reason, if any did.
    std::optional<std::pair<qsizetype, QString>> syncAll()
    {
        std::vector<Result> synced(m_new.size());
        inParallel(qsizetype(m_new.size()), [&](qsizetype i) { synced[size_t(i)] = m_folder.sync(m_new[size_t(i)]); });
        for (size_t i = 0; i < synced.size(); ++i) {
            if (!synced[i].done())
                return std::pair{qsizetype(i), synced[i].reason};
        }
        return std::nullopt;
    }

    // The run is whole: the old file goes from where this run put it, which is the
    // only place where the run left a file of its own. (A later run that puts a
    // killed one right knows only its record, and looks everywhere: discard.)
    bool discardOld(const Member &member)
    {
        Undone undone;
        if (member.old)
            MemberFiles(m_folder, member).removeIfHolds(member.oldAt, *member.old, undone);
        return undone.clean;
    }

    void between(Step step, qsizetype index) const
    {
        if (m_options.between)
            m_options.between(step, index);
    }

    void record(qsizetype index, const QByteArray &lines)
    {
        if (const Result written = m_folder.appendRecord(lines); !written.done())
            fail(index, written.reason);
    }

    // Makes something under the temporary name of file `index`, again under another
    // one while the name is taken.
    template <typename Make> void underTemporaryName(qsizetype index, Make make)
    {
        NewFile &file = m_new[size_t(index)];
        if (file.temporary.isEmpty())
            file.temporary = newTemporaryName(m_files.at(index).name);
        for (int attempt = 0;; ++attempt) {
            const Result made = make();
            if (made.done())
                return;
            if (made.kind != Result::Kind::Taken || attempt == 100)
                fail(index, made.reason);
            file.temporary = newTemporaryName(m_files.at(index).name);
        }
    }

    // Every member put back, the last first.
    Undone putBack()
    {
        Undone all;
        for (auto member = m_members.rbegin(); member != m_members.rend(); ++member) {
            const Undone undone = undo(m_folder, *member);
            all.clean = all.clean && undone.clean;
            all.notes += undone.notes;
        }
        m_folder.flushNames();
        return all;
    }

    void end(bool removeRecord)
    {
        m_stage = Stage::Ended;
        for (NewFile &file : m_new)
            m_folder.release(file);
        m_folder.closeRecord();
        if (removeRecord && !m_record.isEmpty())
            m_folder.remove(m_record);
    }

    // Puts back what the run replaced, and ends it with the sentence that says why.
    // What could not be put back is told, and the record goes all the same: what
    // the sentence names is the operator's.
    [[noreturn]] void fail(qsizetype index, const QString &reason)
    {
        const Undone undone = putBack();
        end(true);
        throw SystemError(
            with(u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": %3"_s.arg(m_files.at(index).name,
                     QDir::toNativeSeparators(m_shownFolder), SystemReason::sentenceEnd(reason)),
                undone));
    }

    void stopIfAsked()
    {
        const int signal = Interruption::pending();
        if (signal == 0)
            return;
        const Undone undone = putBack();
        end(true);
        throw Interrupted(with(u"A gravação na pasta \"%1\" foi interrompida (%2): nenhum arquivo foi gravado, e os "
                               u"que já existiam ficaram como estavam."_s.arg(
                                   QDir::toNativeSeparators(m_shownFolder), Interruption::signalName(signal)),
                              undone),
            signal);
    }

    static QString with(QString sentence, const Undone &undone)
    {
        for (const QString &note : undone.notes)
            sentence += u' ' + note;
        return sentence;
    }

    Folder &m_folder;
    QString m_shownFolder;
    const QList<File> &m_files;
    const Options &m_options;
    std::vector<Member> m_members;
    std::vector<NewFile> m_new;
    QString m_record;
    Stage m_stage = Stage::Running;
};

} // namespace

void write(const QString &folder, const QList<File> &files, const Options &options)
{
    if (files.isEmpty())
        return;
    const auto failure = [&](qsizetype index, const QString &reason) {
        return SystemError(u"Não foi possível gravar o arquivo \"%1\" na pasta \"%2\": %3"_s.arg(
            files.at(index).name, QDir::toNativeSeparators(folder), SystemReason::sentenceEnd(reason)));
    };
    // A stop that comes from here on waits until the names are whole again.
    const Interruption::Held held;
    const std::unique_ptr<Folder> platform = folderFor(folder.isEmpty() ? u"."_s : folder, options);
    if (const Result opened = platform->open(); !opened.done())
        throw failure(0, opened.reason);
    putRightEndedRuns(*platform);
    for (qsizetype i = 0; i < files.size(); ++i) {
        Entry entry;
        if (const Result looked = platform->look(files.at(i).name, entry); !looked.done())
            throw failure(i, looked.reason);
        if (entry.kind == Entry::Kind::Folder)
            throw failure(i, SystemReason::fromErrno(EISDIR));
        if (entry.kind == Entry::Kind::Other)
            throw failure(i, notAFile());
        if (entry.othersInSharedFolder)
            throw failure(i, othersFile());
    }

    Run run(*platform, folder, files, options);
    run.start();
    for (qsizetype i = 0; i < files.size(); ++i)
        run.write(i);
    run.ready();
    for (qsizetype i = 0; i < files.size(); ++i)
        run.replace(i);
    run.finish();
}

void write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    write(folder, QList<File>{{name, bytes}});
}

} // namespace WholeFile
