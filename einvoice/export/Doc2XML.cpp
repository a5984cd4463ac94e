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
#include "export/WaitingExports.h"
#include "records/AuditLog.h"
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

// The question before a new export of a document whose earlier files still wait to be sent.
QString replaceQuestion(const QStringList& waiting) {
    QStringList names;
    for (const QString& file : waiting) names << fileNameOf(file);
    return QStringLiteral("Il documento è già stato esportato nel file %1, ancora in attesa di invio nella cartella "
                          "%2.\nGenerare un nuovo file? Il file precedente verrà spostato nella cartella \"%3\" e "
                          "non dovrà essere inviato.")
        .arg(names.join(QStringLiteral(", ")), QDir::toNativeSeparators(QFileInfo(waiting.first()).absolutePath()),
             kReplacedExportsFolder);
}

// The earlier files moved aside once the new one is written, each move in the audit log.
void moveAside(const documents::DocumentContext& context, const QStringList& waiting, const QString& written,
               int esercizio, long long numero) {
    for (const QString& file : waiting) {
        try {
            MoveExportAside(file);
            documents::WriteAuditLog(context, {QStringLiteral("DOC"), QStringLiteral("DOCFTELSOST"),
                                               QStringLiteral("File XML %1 sostituito dal file %2: spostato nella "
                                                              "cartella %3")
                                                   .arg(fileNameOf(file), fileNameOf(written), kReplacedExportsFolder),
                                               esercizio, numero, std::nullopt, std::nullopt, std::nullopt});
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
    // A document whose earlier file still waits to be sent is asked about first, outside the operation.
    QStringList waiting;
    try {
        waiting = WaitingExportFiles(c, workFolder, esercizio, numero);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
        return result;
    }
    if (!waiting.isEmpty() && !AskYesNo(replaceQuestion(waiting), kTitle)) return result;
    // The reads, the number, the file and the audit row are one operation, so
    // the pre-check and the file see the same document and the database is
    // locked once per file. A refusal writes nothing and is shown after it.
    const bool committed = db::RunOperation(c, kTitle, [&] {
        removeWritten();
        refusal.reset();
        result.warnings.clear();
        // The company record serves the pre-check and the file alike.
        const ExportCompany company = ReadExportCompany(c);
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
                                     {QStringLiteral("DOC"), QStringLiteral("DOCFTEL"),
                                      QStringLiteral("Esportato in XML - file: ") + written, esercizio, numero,
                                      std::nullopt, std::nullopt, std::nullopt},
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
    moveAside(context, waiting, written, esercizio, numero);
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
