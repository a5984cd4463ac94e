#include "export/Doc2XML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <variant>

#include "admin/AdminContext.h"
#include "AtomicFile.h"
#include "FatturaBuilder.h"
#include "FtelErrors.h"
#include "PrecheckData.h"
#include "ProgramHost.h"
#include "core/Prompt.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "errors/ErrorReporter.h"
#include "export/DocExportData.h"
#include "records/WaitingExports.h"
#include "records/AuditLog.h"
#include "records/DocumentExports.h"
#include "records/DocumentRights.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Creazione documento in formato elettronico [Doc2XML]");
const QString kFileVersion = QStringLiteral("1.2");
// Arithmetic overflow, as the error reporter numbers it.
constexpr long ErrOverflow = 6;

QString WithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder
                                                                                  : folder + QLatin1Char('/');
}

// A refusal found inside the operation, shown once it has ended.
struct Refusal {
    QString text;
    QString title;
};

// The file of the document: its bytes and the company codes of its name.
struct BuiltFile {
    QByteArray bytes;
    QString codNaz;
    QString cf;
    QString piva;
};

// The file bytes of the document, or the refusal; errors are thrown.
std::variant<BuiltFile, Refusal> BuildFile(const documents::DocumentContext& context, const ExportCompany& company,
                                           int esercizio, long long numero) {
    try {
        const std::optional<FtelDataSets> sets = ReadDocExportData(context, company, esercizio, numero);
        if (!sets) return Refusal{QStringLiteral("Documento non esistente."), QString()};
        FatturaLayout layout;
        layout.fileVersion = kFileVersion;
        return BuiltFile{BuildFatturaXml(SourceOf(*sets), layout), sets->AZIENDA.CodNaz, sets->AZIENDA.CF,
                         sets->AZIENDA.PIVA};
    } catch (const FatturaRefused& e) {
        return Refusal{e.description(), kTitle};
    }
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The question before a new export of a document whose earlier files are
// still where they were written. Whether one was sent meanwhile the program
// cannot know: it names where each file still is.
QString replaceQuestion(const QStringList& earlier) {
    QStringList where;
    for (const QString& file : earlier)
        where << QStringLiteral("%1, ancora nella cartella %2")
                     .arg(fileNameOf(file), QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    const QString text =
        earlier.size() == 1
            ? QStringLiteral("Il documento è già stato esportato nel file %1.\nGenerare un nuovo file? Il file "
                             "precedente verrà spostato nella cartella \"%2\" accanto ad esso e, se non è già stato "
                             "inviato, non dovrà essere inviato.")
            : QStringLiteral("Il documento è già stato esportato nei file %1.\nGenerare un nuovo file? I file "
                             "precedenti verranno spostati nella cartella \"%2\" accanto a ciascuno e, se non sono già "
                             "stati inviati, non dovranno essere inviati.");
    return text.arg(where.join(QStringLiteral("; ")), kReplacedExportsFolder);
}

// The earlier files moved aside once the new one is written, each move in the audit log.
void moveAside(const documents::DocumentContext& context, const QStringList& earlier, const QString& written,
               int esercizio, long long numero, long long headerId) {
    for (const QString& file : earlier) {
        try {
            MoveExportAside(file);
            documents::WriteAuditLog(context, {QStringLiteral("DOC"), documents::kReplacedExportOperation,
                                               QStringLiteral("File XML %1 sostituito dal file %2: spostato nella "
                                                              "cartella %3")
                                                   .arg(fileNameOf(file), fileNameOf(written), kReplacedExportsFolder),
                                               esercizio, numero, headerId, std::nullopt, std::nullopt});
        } catch (const std::exception& e) {
            MngError(e, kTitle);
        }
    }
}

}  // namespace

QString EinvoiceFileName(const QString& codNaz, const QString& cf, const QString& piva, long long progressive) {
    QString hex = QString::number(progressive, 16).toUpper();
    if (hex.size() < 5) hex = hex.rightJustified(5, QLatin1Char('0'));
    return codNaz + (cf.isEmpty() ? piva : cf) + QLatin1Char('_') + hex + QStringLiteral(".xml");
}

Doc2XMLResult Doc2XML(const documents::DocumentContext& context, const QString& workFolder, int esercizio,
                      long long numero) {
    db::Connection& c = context.connection;
    Doc2XMLResult result;
    std::optional<Refusal> refusal;
    QString written;
    auto removeWritten = [&written] {
        if (!written.isEmpty()) QFile::remove(written);
        written.clear();
    };
    // A document whose earlier file is still where it was written is asked about first, outside the operation.
    QStringList earlier;
    long long headerId = 0;
    try {
        // Without a work folder the export is refused: nothing to ask.
        if (!workFolder.trimmed().isEmpty())
            earlier = documents::ExportFilesStillThere(
                c, QStringList{workFolder, host::Host().EinvoiceWorkFolder()} + host::Host().EinvoiceEarlierWorkFolders(),
                esercizio, numero);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return result;
    }
    if (!earlier.isEmpty() && !AskYesNo(replaceQuestion(earlier), kTitle)) return result;
    // The reads, the number, the file and the audit row are one operation, so
    // the pre-check and the file see the same document and the database is
    // locked once per file. A refusal writes nothing and is shown after it.
    const bool committed = db::RunOperation(c, kTitle, [&] {
        removeWritten();
        refusal.reset();
        result.warnings.clear();
        // The company record serves the pre-check and the file alike.
        const ExportCompany company = ReadExportCompany(c);
        headerId = documents::DocumentHeaderId(c, esercizio, numero);
        const QString check =
            Doc2XMLCheck(PrecheckAziendaOf(company), [&] { return ReadPrecheckDocumento(c, esercizio, numero); });
        if (!check.startsWith(QLatin1Char('1'))) {
            refusal = Refusal{check.mid(2), QString()};
            return;
        }
        result.warnings = check.mid(2);
        if (workFolder.trimmed().isEmpty()) {
            refusal = Refusal{QStringLiteral("La cartella di lavoro della fattura elettronica non è impostata: "
                                             "indicarla nei parametri dell'azienda prima di esportare il documento."),
                              kTitle};
            return;
        }
        std::variant<BuiltFile, Refusal> built = BuildFile(context, company, esercizio, numero);
        if (Refusal* refused = std::get_if<Refusal>(&built)) {
            refusal = std::move(*refused);
            return;
        }
        const BuiltFile& file = std::get<BuiltFile>(built);
        const QString folder = WithSlash(workFolder);
        // The counter row is read under its lock once and stored once, however
        // many names are already taken.
        documents::RunCounters counters(c);
        documents::DocumentContext numbering = context;
        if (!numbering.runCounters) numbering.runCounters = &counters;
        // A name already in the folder keeps its file: the next number is taken.
        for (;;) {
            const long long n = documents::RecuperoNuovoNumeroRegistrazione(numbering, documents::CounterMode::Take, 0,
                                                                            documents::CounterEInvoice);
            if (n > MaxEinvoiceProgressive)
                throw AppError(ErrOverflow, QStringLiteral("Il progressivo della fattura elettronica ha superato "
                                                           "FFFFF: il nome del file non può contenerlo."));
            const QString name = folder + EinvoiceFileName(file.codNaz, file.cf, file.piva, n);
            if (QFileInfo::exists(name)) continue;
            try {
                WriteFileAtomically(name, file.bytes, ExistingTarget::Keep);
            } catch (const AppError& e) {
                if (e.number() == ErrFileAlreadyExists) continue;
                throw;
            }
            written = name;
            break;
        }
        // The number and the audit row travel with the commit.
        try {
            counters.write();
            documents::WriteAuditLog(context,
                                     {QStringLiteral("DOC"), documents::kExportOperation,
                                      documents::kExportLogText + written, esercizio, numero, headerId, std::nullopt,
                                      std::nullopt},
                                     db::Sending::WithNext);
        } catch (...) {
            removeWritten();
            throw;
        }
    });
    if (!committed) {
        removeWritten();
        return result;
    }
    if (refusal) {
        ShowMessage(refusal->text, refusal->title, PromptIcon::Warning);
        return result;
    }
    result.written = true;
    result.fileName = written;
    moveAside(context, earlier, written, esercizio, numero, headerId);
    return result;
}

Doc2XMLResult Doc2XML(int esercizio, long long numero) {
    if (!host::Host().CompanyConnection()) {
        MngError(AppError(91, QStringLiteral("Nessuna azienda aperta.")), kTitle);
        return {};
    }
    const documents::DocumentContext context = documents::OpenCompanyContext();
    if (!documents::CheckMayWriteDocument(context.connection, esercizio, numero, kTitle)) return {};
    return Doc2XML(context, host::Host().EinvoiceWorkFolder(), esercizio, numero);
}

}  // namespace velmarp
