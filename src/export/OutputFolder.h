#pragma once

#include <QString>
#include <QStringView>

// Where an export writes when no folder was named: beside the program, as a copy
// unpacked where the operator owns its files expects; where the program's folder
// cannot be written (a program installed for every user of the machine), into the
// user's documents folder instead.
namespace OutputFolder {

// The start of the sentence that tells the documents folder stood in for the
// program's.
inline constexpr QStringView ProgramFolderClosed = u"A pasta do programa não permite gravar arquivos";

// The sentence that follows a failed write into the program's folder where the
// documents folder could not stand in, since no one knows where it is.
inline constexpr QStringView DocumentsUnknown
    = u"A pasta de documentos não pôde ficar no lugar dela: a variável HOME não está definida.";

// The folder chosen, and whether it is the documents folder in place of the
// program's.
struct Choice
{
    QString folder;
    bool documents = false;
    // A sentence to add to the write's own when the write fails there.
    QString notice = {};
};

// True when a file can be made in the folder: a scratch file is made there and
// removed, as the export itself will make one.
bool acceptsFiles(const QString &folder);

// The program's folder when it accepts files; otherwise the documents folder, made
// when missing. Without a documents folder the program's stays, whose write then
// fails and says why, and that the documents folder is unknown.
Choice choose(const QString &programFolder, const QString &documentsFolder);

// The user's documents folder as the system names it; empty where the system does
// not know it (no HOME).
QString userDocuments();

// A folder named for the export, as the system finds it; `reason` says why one that
// is Unusable cannot be told apart (a path too long for the system, say).
struct Named
{
    enum class State { Folder, Missing, NotAFolder, Unusable };
    State state = State::Missing;
    QString reason = {};
};
Named inspect(const QString &path);

} // namespace OutputFolder
