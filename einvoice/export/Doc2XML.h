#pragma once
// Exports one stored document as a FatturaPA file into the company's
// e-invoice work folder. The file takes its progressive from the 'FTEL'
// counter; a name already in the folder is never replaced, the next number
// is taken instead. Number, file and audit row stand or fall together: when
// any of them fails the counter is rolled back and the file just written is
// removed. A document whose earlier file still waits in the work folder is
// asked about first, naming that file and its folder; on "Sì" the earlier
// file is moved aside into the "Sostituiti" folder beside it once the new one
// is written, and the audit log says so. A file in any other folder is left
// alone.

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp {

struct Doc2XMLResult {
    bool written = false;
    QString fileName;  // the full path of the file written
    QString warnings;  // what the pre-check noted without refusing (CR LF after each)
};

// "IT01234567897_0001A.xml": country, fiscal code (else VAT number), "_",
// the progressive in five capital hexadecimal digits, ".xml".
QString EinvoiceFileName(const QString& codNaz, const QString& cf, const QString& piva, long long progressive);

// The highest progressive a file name can hold.
inline constexpr long long MaxEinvoiceProgressive = 0xFFFFF;

// Exports document (esercizio, numero) into `workFolder`. A refusal (the
// pre-check, the data, a missing folder) is shown and nothing changes; a
// failure is shown after the rollback.
Doc2XMLResult Doc2XML(const documents::DocumentContext& context, const QString& workFolder, int esercizio,
                      long long numero);

// The same on the open company, into its e-invoice work folder.
Doc2XMLResult Doc2XML(int esercizio, long long numero);

}  // namespace velmarp
