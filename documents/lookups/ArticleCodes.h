#pragma once
// Small questions about a catalogue item asked while a document is filled:
// its state, the supplier's own code of it, the item a barcode names, and the
// company's contribution (C.P.A.) service.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"

#include "records/DocumentContext.h"

namespace velmarp::documents {

// RecuperoStatoArticolo (also cApplication.ArticoloGetStato): Articoli.Stato;
// 0 for an empty code or an item that does not exist. Read failures are shown
// under "Recupero stato articolo" and answer 0.
int RecuperoStatoArticolo(const DocumentContext& context, const QString& codArt);

// RecuperoCodiceArticoloFornitore: for a supplier party ('F') its own code of
// the item (qry_CodArtFor), otherwise the item's general supplier code; ""
// when none. Errors reach the caller.
QString RecuperoCodiceArticoloFornitore(const DocumentContext& context, const QString& codArt,
                                        const QString& tipoControparte, const QString& contropartita);

struct ArticleChoice {
    QString code;
    QString description;
};

// Offers the items a barcode matches for a choice (in code order); returns
// the chosen code, or an empty text when the user closed the list without
// choosing. The lookup list fills this in; tests give their own.
using ArticleChooser = std::function<QString(const QString& title, const std::vector<ArticleChoice>& choices)>;

// RicercaArticoloBarcode: 0 when an item was found or chosen (`codArt` set),
// −9 when none was; read failures are shown under "Ricerca servizio per
// codice a barre" and answer the error number. A barcode that matches one
// item (in Articoli.CodBar, or else among the 'BARCODE' rows of ArticoliExt)
// gives it at once; two or more matches are offered to `choose` under
// "Ricerca articolo per barcode", and closing it without a choice keeps what
// the two searches found on their own. Without a chooser (the list is busy)
// that is the answer too.
int RicercaArticoloBarcode(const DocumentContext& context, const QString& barcode, QString& codArt,
                           const ArticleChooser& choose);

struct ContributionService {
    QString code;
    Decimal8 percent;  // PctRicalcolo
};

// The contribution (C.P.A.) service: the first item of TipoZaru 2 by code;
// nothing when the catalogue has none. Errors reach the caller.
std::optional<ContributionService> ReadContributionService(db::Connection& connection);

}  // namespace velmarp::documents
