/*
 * Installs the files of an update package in three passes: the listed files are resolved and
 * copied beside their destinations, then the installed ones are backed up, then the copies take
 * their places. ReadSetupList feeds InstallProgramFiles, which asks ResolveDestination for the
 * folder and Stage for a checked copy, and collects the Staged items that the later passes walk. A
 * failure in the first two passes removes the temporary copies and answers false before any
 * installed file is replaced, so the order of the passes must stay.
 */
#include "ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "files/FileSystem.h"
#include "files/IniFile.h"

namespace velmarp::updater {

namespace {

const QString kSystemFolderMacro = QStringLiteral("$(winsyspath)");
const QString kSelfRegister = QStringLiteral("$(DLLSelfRegister)");

// The numeric value of the text's leading digits ("1", " 2x"); anything else is 0.
int LeadingNumber(const QString& text) {
    // An empty or missing field finds no match and gives 0, which ReadSetupList takes as a flag
    // switched off.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*[-+]?\\d+")).match(text);
    return m.hasMatch() ? m.captured().trimmed().toInt() : 0;
}

QString Logged(const QString& file, const QString& outcome) {
    return QStringLiteral("Aggiornamento file ") + file + outcome;
}

const QString kDone = QStringLiteral(" eseguito con successo");
const QString kFailed = QStringLiteral(" FALLITO!!");

// One file copied beside its destination and checked against its source.
struct Staged {
    SetupEntry entry;
    QString installed;
    // Empty until Stage sets it; the clean-up and the final replacement both work from this path.
    QString temporary;
};

bool SameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    // Equal sizes are required first, so the loop below can compare chunk by chunk and reach both
    // ends together, without holding a whole file in memory.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16)) return false;
    return true;
}

bool Stage(const QString& source, Staged& staged) {
    MakePath(QFileInfo(staged.installed).absolutePath());
    // The copy lies in the destination's own folder, so taking its place later needs no move
    // between volumes.
    staged.temporary = staged.installed + QStringLiteral(".velmarp-nuovo");
    // QFile::copy does not overwrite, so a copy left by an interrupted run would make this one
    // fail.
    QFile::remove(staged.temporary);
    if (!QFile::copy(source, staged.temporary)) return false;
    // The copy carries the source's permissions, the executable bit among them.
    return SameContent(source, staged.temporary) &&
           QFileInfo(source).isExecutable() == QFileInfo(staged.temporary).isExecutable();
}

}  // namespace

std::vector<SetupEntry> ReadSetupList(const QString& path) {
    std::vector<SetupEntry> entries;
    const IniFile ini(path);
    for (int n = 1;; ++n) {
        // Keys are read in number order with no gap allowed: with 1, 2 and 4 filled, entry 4 is
        // not read.
        const QString value = ini.value(QStringLiteral("FILES"), QString::number(n));
        if (value.isEmpty()) break;
        const QStringList fields = value.split(QLatin1Char(','));
        // A short line is accepted: "a.dll,$(apppath)" gives both flags false and an empty
        // register field.
        auto field = [&](int k) { return k < fields.size() ? fields[k].trimmed() : QString(); };
        entries.push_back({field(0), field(1), LeadingNumber(field(2)) != 0, LeadingNumber(field(3)) != 0, field(4)});
    }
    return entries;
}

QString ResolveDestination(const QString& destination, const QString& installation) {
    if (destination.contains(kSystemFolderMacro, Qt::CaseInsensitive)) return QString();
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(installation));
    QString folder = QString(destination).replace(QLatin1Char('\\'), QLatin1Char('/'));
    folder.replace(QStringLiteral("$(reports)"), root + QStringLiteral("/Reports"), Qt::CaseInsensitive);
    folder.replace(QStringLiteral("$(apppath)"), root, Qt::CaseInsensitive);
    // A destination without a known macro, such as "Reports", stays relative and is refused.
    if (QDir::isRelativePath(folder)) return QString();
    folder = QDir::cleanPath(folder);
    // The path is cleaned before this test, so "$(apppath)\..\altro" under /opt/app becomes
    // /opt/altro and is refused. The slash added to the root keeps /opt/app2 from passing as a
    // folder of /opt/app.
    if (folder != root && !folder.startsWith(root + QLatin1Char('/'))) return QString();
    return folder + QLatin1Char('/');
}

bool ProgramFilesWritable(const QString& installation) {
    const QFileInfo folder(installation);
    return folder.isDir() && folder.isWritable();
}

bool InstallProgramFiles(const ProgramFilesInput& in, const UpgradeLog& log) {
    auto status = [&](const QString& line2) {
        if (in.status) in.status(line2);
    };
    const QString listPath = QDir(in.packageFolder).filePath(QStringLiteral("setup.lst"));
    // A package without a list has nothing to install: the log warns, and the answer is still
    // true.
    if (!QFileInfo(listPath).isFile()) {
        log.line(QStringLiteral("Attenzione: file setup.lst non trovato!"));
        return true;
    }
    std::vector<Staged> staged;
    // The loop goes on after a failed entry, so one run logs the trouble of each bad entry.
    bool failed = false;
    for (const SetupEntry& entry : ReadSetupList(listPath)) {
        status(QStringLiteral("Aggiornamento file: ") + entry.file);
        const QString source = QDir(in.packageFolder).filePath(entry.file);
        // Tested before ResolveDestination, whose empty answer would count as a failure; an entry
        // for the system folder is only logged.
        if (entry.destination.contains(kSystemFolderMacro, Qt::CaseInsensitive)) {
            log.line(Logged(entry.file, QStringLiteral(" non eseguito: la cartella di sistema non è gestita")));
            continue;
        }
        if (!FileExists(source)) {
            log.line(Logged(entry.file, kFailed + QStringLiteral("  File sorgente non trovato!")));
            failed = true;
            continue;
        }
        const QString folder = ResolveDestination(entry.destination, in.installation);
        // The file must be a bare name, since it is appended to the checked folder and a separator
        // in it could lead elsewhere.
        if (folder.isEmpty() || entry.file.contains(QLatin1Char('/')) || entry.file.contains(QLatin1Char('\\'))) {
            log.line(Logged(entry.file, kFailed + QStringLiteral("  Destinazione esterna all'installazione: ") +
                                            entry.destination));
            failed = true;
            continue;
        }
        Staged item{entry, folder + entry.file, QString()};
        // A file already installed and not marked for overwriting is kept, with no log line and no
        // failure.
        if (!entry.overwrite && QFileInfo::exists(item.installed)) continue;
        const bool ok = Stage(source, item);
        // Added even when Stage failed, so that the clean-up below also removes a partial or
        // differing copy.
        staged.push_back(item);
        if (!ok) {
            log.line(Logged(entry.file, kFailed + QStringLiteral("  Copia non riuscita.")));
            failed = true;
        }
    }
    if (failed) {
        for (const Staged& item : staged) QFile::remove(item.temporary);
        log.line(QStringLiteral("Nessun file di programma aggiornato."));
        return false;
    }
    // Backups first, all of them, so no file is replaced without its copy.
    QStringList backups;
    for (const Staged& item : staged) {
        const QString backup = item.installed + QLatin1Char('.') + in.installedVersion;
        // With installed version 2.5.003, app.exe is saved as app.exe.2.5.003. A backup already
        // there is kept, so a repeated run does not overwrite the older file with a newer one.
        // Without a version there is no name to give.
        if (!item.entry.backup || in.installedVersion.isEmpty() || !QFileInfo::exists(item.installed) ||
            QFileInfo::exists(backup))
            continue;
        if (!QFile::copy(item.installed, backup)) {
            log.line(Logged(item.entry.file, kFailed + QStringLiteral("  Copia di sicurezza non riuscita.")));
            // Only the backups made in this run are undone; those found already there did not
            // enter the list.
            for (const QString& made : backups) QFile::remove(made);
            for (const Staged& other : staged) QFile::remove(other.temporary);
            log.line(QStringLiteral("Nessun file di programma aggiornato."));
            return false;
        }
        backups << backup;
    }
    bool allReplaced = true;
    for (const Staged& item : staged) {
        if (ReplaceFileAtomically(item.temporary, item.installed)) {
            log.line(Logged(item.entry.file, kDone));
            // The register field only adds a log line; nothing is registered here.
            if (item.entry.registerField.compare(kSelfRegister, Qt::CaseInsensitive) == 0)
                log.line(Logged(item.entry.file, QStringLiteral(": registrazione nel sistema non necessaria")));
        } else {
            QFile::remove(item.temporary);
            log.line(Logged(item.entry.file, kFailed));
            allReplaced = false;
        }
    }
    return allReplaced;
}

}  // namespace velmarp::updater
