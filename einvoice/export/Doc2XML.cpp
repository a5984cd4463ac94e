#include "export/Doc2XML.h"

#include <QFile>
#include <QFileInfo>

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
#include "records/AuditLog.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Creazione documento in formato elettronico [Doc2XML]");
const QString kFileVersion = QStringLiteral("1.2");
// Arithmetic overflow, as the error reporter numbers it.
constexpr long ErrOverflow = 6;

long long HeaderId(db::Connection& c, int esercizio, long long numero) {
    const db::Recordset rs = c.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                                     {Value(esercizio), Value(numero)});
    return rs.isEmpty() ? 0 : rs.integer(QStringLiteral("ID"));
}

QString WithSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')) ? folder
                                                                                  : folder + QLatin1Char('/');
}

// The file bytes of the document, or nothing after the refusal or the error was shown.
std::optional<QByteArray> BuildFile(const documents::DocumentContext& context, int esercizio, long long numero,
                                    QString& codNaz, QString& cf, QString& piva) {
    try {
        const std::optional<FtelDataSets> sets = ReadDocExportData(context, esercizio, numero);
        if (!sets) {
            ShowMessage(QStringLiteral("Documento non esistente."), QString(), PromptIcon::Warning);
            return std::nullopt;
        }
        codNaz = sets->AZIENDA.CodNaz;
        cf = sets->AZIENDA.CF;
        piva = sets->AZIENDA.PIVA;
        FatturaLayout layout;
        layout.fileVersion = kFileVersion;
        return BuildFatturaXml(SourceOf(*sets), layout);
    } catch (const FatturaRefused& e) {
        ShowMessage(e.description(), kTitle, PromptIcon::Warning);
    } catch (const AppError& e) {
        MngError(e, kTitle);
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
    return std::nullopt;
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
    QString check;
    try {
        check = Doc2XMLCheck(c, HeaderId(c, esercizio, numero));
    } catch (const AppError& e) {
        MngError(e, kTitle);
        return result;
    }
    if (!check.startsWith(QLatin1Char('1'))) {
        ShowMessage(check.mid(2), QString(), PromptIcon::Warning);
        return result;
    }
    result.warnings = check.mid(2);
    if (workFolder.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("La cartella di lavoro della fattura elettronica non è impostata: indicarla nei "
                                   "parametri dell'azienda prima di esportare il documento."),
                    kTitle, PromptIcon::Warning);
        return result;
    }
    QString codNaz, cf, piva;
    const std::optional<QByteArray> bytes = BuildFile(context, esercizio, numero, codNaz, cf, piva);
    if (!bytes) return result;

    const QString folder = WithSlash(workFolder);
    QString written;
    auto removeWritten = [&written] {
        if (!written.isEmpty()) QFile::remove(written);
        written.clear();
    };
    const bool committed = db::RunOperation(c, kTitle, [&] {
        removeWritten();
        // A name already in the folder keeps its file: the next number is taken.
        for (;;) {
            const long long n = documents::RecuperoNuovoNumeroRegistrazione(context, documents::CounterMode::Take, 0,
                                                                            documents::CounterEInvoice);
            if (n > MaxEinvoiceProgressive)
                throw AppError(ErrOverflow, QStringLiteral("Il progressivo della fattura elettronica ha superato "
                                                           "FFFFF: il nome del file non può contenerlo."));
            const QString name = folder + EinvoiceFileName(codNaz, cf, piva, n);
            if (QFileInfo::exists(name)) continue;
            try {
                WriteFileAtomically(name, *bytes, ExistingTarget::Keep);
            } catch (const AppError& e) {
                if (e.number() == ErrFileAlreadyExists) continue;
                throw;
            }
            written = name;
            break;
        }
        try {
            documents::WriteAuditLog(context, {QStringLiteral("DOC"), QStringLiteral("DOCFTEL"),
                                               QStringLiteral("Esportato in XML - file: ") + written, esercizio,
                                               numero, std::nullopt, std::nullopt, std::nullopt});
        } catch (...) {
            removeWritten();
            throw;
        }
    });
    if (!committed) {
        removeWritten();
        return result;
    }
    result.written = true;
    result.fileName = written;
    return result;
}

Doc2XMLResult Doc2XML(int esercizio, long long numero) {
    host::ProgramHost& h = host::Host();
    db::Connection* c = h.CompanyConnection();
    if (!c) {
        MngError(AppError(91, QStringLiteral("Nessuna azienda aperta.")), kTitle);
        return {};
    }
    const documents::DocumentContext context{*c, h.Session().UserName, h.Session().IDPC,
                                             h.Context().CodValuta.isEmpty() ? QStringLiteral("EUR")
                                                                             : h.Context().CodValuta,
                                             h.Context().Esercizio};
    return Doc2XML(context, h.EinvoiceWorkFolder(), esercizio, numero);
}

}  // namespace velmarp
