/*
 * Decides whether a party's documents are paid by balancing each one together with those its
 * credit links join to it. The constructor does all the work: it merges linked documents into
 * groups, then sums the movements by group and by document. The queries afterwards only read those
 * maps.
 */
#include "register/AccountSettlement.h"

#include "calc/NothingOwed.h"
#include "db/Connection.h"
#include "db/TypedValue.h"

namespace velmarp::services {

AccountSettlement::AccountSettlement(db::Connection& c, const RegisterParty& party,
                                     const std::vector<AccountMovement>& movements) {
    c.forEachRow(QStringLiteral("SELECT NCEsercizio, NCNumReg, DocEsercizio, DocNumReg FROM _Scad_Accrediti "
                                "WHERE TipoAnag = ? AND CodAnag = ? ORDER BY NCEsercizio, NCNumReg, DocEsercizio, "
                                "DocNumReg"),
                 {Value(party.type), Value(party.code)}, [&](const db::RowView& r) {
                     const AccountDocument credit{int(db::IntegerOf(r.value(0))), db::IntegerOf(r.value(1))};
                     const AccountDocument credited{int(db::IntegerOf(r.value(2))), db::IntegerOf(r.value(3))};
                     const AccountDocument a = groupOf(credit), b = groupOf(credited);
                     // Joins the two groups under the smaller document. Links thus run strictly
                     // downwards and groupOf must end; a link from a document to itself would make
                     // it loop forever.
                     if (a != b) linkedTo_[std::max(a, b)] = std::min(a, b);
                     return true;
                 });
    // Runs once every link is known, since a later link can move a group under another document.
    // Dare 100 on one document and avere 100 on a linked one leave the group at 0, so both are
    // paid.
    for (const AccountMovement& m : movements) {
        open_[groupOf(m.document)] += m.dare - m.avere;
        collected_[m.document] += m.avere;
    }
}

AccountDocument AccountSettlement::groupOf(AccountDocument document) const {
    for (auto found = linkedTo_.find(document); found != linkedTo_.end(); found = linkedTo_.find(document))
        document = found->second;
    return document;
}

bool AccountSettlement::paid(const AccountDocument& document) const {
    // A group without movements has no entry and counts as not paid, unlike one whose movements
    // balance.
    const auto found = open_.find(groupOf(document));
    return found != open_.end() && documents::NothingOwed(found->second);
}

QString AccountSettlement::stateText(const AccountDocument& document) const {
    if (paid(document)) return QStringLiteral("incassato");
    // Looks at the document's own avere, not its group's, so amounts on a linked document don't
    // make this one "parz. incassato".
    const auto found = collected_.find(document);
    if (found != collected_.end() && !found->second.isZero()) return QStringLiteral("parz. incassato");
    return QStringLiteral("da incassare");
}

}  // namespace velmarp::services
