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

// The folder chosen, and whether it is the documents folder in place of the
// program's.
struct Choice
{
    QString folder;
    bool documents = false;
};

// True when a file can be made in the folder: a scratch file is made there and
// removed, as the export itself will make one.
bool acceptsFiles(const QString &folder);

// The program's folder when it accepts files; otherwise the documents folder, made
// when missing. An empty documents folder keeps the program's, whose write then
// fails and says why.
Choice choose(const QString &programFolder, const QString &documentsFolder);

// The user's documents folder as the system names it.
QString userDocuments();

} // namespace OutputFolder
