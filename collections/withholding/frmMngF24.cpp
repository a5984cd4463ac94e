/*
 * Drives the four withholding-tax commands from one window: the constructor builds a frame of
 * fields for each mode, Init fills in the defaults and shows the frame of the current Mode, and
 * Confirm checks that frame and hands its values to the work. Modes 0 and 1 go to the payment
 * functions, modes 2 and 3 are turned into a CertificateRun for StampaCertificazioni. Mode has to
 * be set before Init, because the caption, the visible frame and the later work all depend on it.
 * The window itself saves nothing: SaveData answers false and the writing is done by the called
 * functions.
 */
#include "withholding/frmMngF24.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "browse/BrowseSql.h"
#include "core/Clock.h"
#include "forms/CheckField.h"
#include "forms/ControlValue.h"
#include "forms/DataForm.h"
#include "forms/ControlAddress.h"
#include "forms/FieldListOpener.h"
#include "withholding/WithholdingCertificates.h"
#include "withholding/WithholdingPayments.h"
#include "text/TypedEntry.h"
#include "forms/FieldFinishing.h"

namespace velmarp::collections {

using namespace forms;

namespace {

// Indexed by mode, as are kFrames and the two tables in Confirm; a mode must keep the same
// position in all of them.
const char* const kCaptions[] = {"Prepara dati per mod. F24", "Registra versamenti per mod. F24",
                                 "Stampa certificazioni", "Stampa auto-certificazioni"};

FieldSpec DateField(const char* key, const char* caption) {
    return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption)).checked(CheckDate).mandatory();
}

// A client code decoded into its panel; its list is the active clients' (see browseField).
FieldSpec ClientField(const char* key, const char* caption, const char* panel) {
    // The two selected columns pair by position with the two targets: for txt(11) and pnl(0) the
    // last string becomes "txt(11),pnl(0)", so the code goes to the field and the name to the
    // panel. Unlike the dates, the field is not mandatory, because the client range may be left
    // empty.
    return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption))
        .checked(CheckText, 10)
        .formatted(QStringLiteral(">"))
        .lookedUp(QStringLiteral("SELECT cmclcodcli, cmclragsoc FROM TbClient WHERE cmclcodcli = ?"),
                  QStringLiteral("cmclcodcli,cmclragsoc"),
                  QStringLiteral("%1,%2").arg(QLatin1String(key), QLatin1String(panel)));
}

FieldSpec Option(const char* key, const char* caption) {
    return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption), FieldWidget::Option);
}

FieldTable Fields() {
    return {
        DateField("txt(0)", "Da data pagamento"),
        DateField("txt(1)", "A data pagamento"),
        DateField("txt(2)", "Prepara mod. F24 con data versamento"),
        Option("opt(0)", "Elaborazione provvisoria"),
        Option("opt(1)", "Definitiva"),
        DateField("txt(3)", "Ritenute con data versamento"),
        FieldSpec(QStringLiteral("txt(4)"), QStringLiteral("Estremi del versamento effettuato:"))
            .checked(CheckText, 255)
            .mandatory(),
        DateField("txt(6)", "Da data pagamento"),
        DateField("txt(7)", "A data pagamento"),
        DateField("txt(5)", "Prepara certificazioni in data"),
        Option("opt(2)", "Elaborazione provvisoria"),
        Option("opt(3)", "Definitiva"),
        DateField("txt(9)", "Data pagamento dal"),
        DateField("txt(8)", "al"),
        ClientField("txt(11)", "Da cliente", "pnl(0)"),
        FieldSpec(QStringLiteral("pnl(0)"), QString(), FieldWidget::Panel),
        ClientField("txt(12)", "Al cliente", "pnl(1)"),
        FieldSpec(QStringLiteral("pnl(1)"), QString(), FieldWidget::Panel),
        DateField("txt(10)", "Prepara certificazioni in data"),
        Option("opt(4)", "Elaborazione provvisoria"),
        Option("opt(5)", "Definitiva"),
    };
}

// The rows of each frame: inside the group box "Selezione movimenti", then on the frame itself.
struct FrameRows {
    QStringList group;
    QStringList frame;
};

// One entry per mode. Each string is a row, and a bar joins controls that share it, so
// "txt(9)|txt(8)" puts both ends of the period side by side. The keys must exist in Fields(). Mode
// 1 has no rows outside its group, since a registration has no provisional form.
const FrameRows kFrames[] = {
    {{"txt(0)", "txt(1)"}, {"txt(2)", "opt(0)|opt(1)"}},
    {{"txt(3)", "txt(4)"}, {}},
    {{"txt(6)", "txt(7)"}, {"txt(5)", "opt(2)|opt(3)"}},
    {{"txt(9)|txt(8)", "txt(11)|pnl(0)", "txt(12)|pnl(1)"}, {"txt(10)", "opt(4)|opt(5)"}},
};

QString Day(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

frmMngF24::frmMngF24(QWidget* parent) : FieldTableForm(Fields(), parent) {
    setObjectName(QStringLiteral("frmMngF24"));
    auto* main = new QVBoxLayout(this);
    // All four frames are built once and left hidden, so every control exists whatever the mode
    // is; Init can therefore set the defaults of all of them without asking which one will show.
    for (int mode = 0; mode < 4; ++mode) {
        auto* frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("fra(%1)").arg(mode));
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        auto* group = new QGroupBox(QStringLiteral("Selezione movimenti"), frame);
        auto* groupGrid = new QGridLayout(group);
        addFields(kFrames[mode].group, QString(), group, groupGrid);
        frameLayout->addWidget(group);
        if (!kFrames[mode].frame.isEmpty()) {
            auto* grid = new QGridLayout;
            addFields(kFrames[mode].frame, QString(), frame, grid);
            frameLayout->addLayout(grid);
        }
        frame->hide();
        main->addWidget(frame);
        frames_[size_t(mode)] = frame;
        groups_[size_t(mode)] = group;
    }
    main->addStretch();
    auto* buttons = new QHBoxLayout;
    confirm_ = new QPushButton(QStringLiteral("&Conferma"), this);
    exit_ = new QPushButton(QStringLiteral("&Esci"), this);
    forms::LeavesFieldUnfinished(exit_);
    buttons->addWidget(confirm_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    main->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(exit_, &QPushButton::clicked, this, [this] { close(); });
    watchFields();
}

void frmMngF24::Init() {
    setLoading(true);
    // Clamped here and in Confirm alike, so a Mode outside the range picks the same frame in both:
    // 7 acts as 3, -1 as 0.
    const int mode = std::clamp(Mode, 0, 3);
    setWindowTitle(QString::fromUtf8(kCaptions[mode]));
    for (QWidget* f : frames_) f->hide();
    const QDate today = Today();
    const ConfigContabile& year = host::Host().Context();
    // The preparation proposes the current month. Its last day is found by going one month on and
    // one day back, which copes with any month length: 1 February gives 1 March, then 28 or 29
    // February. The certificates propose the whole fiscal year instead.
    const QDate monthStart(today.year(), today.month(), 1);
    setText(QStringLiteral("txt(0)"), Day(monthStart));
    setText(QStringLiteral("txt(1)"), Day(monthStart.addMonths(1).addDays(-1)));
    for (const char* key : {"txt(2)", "txt(3)", "txt(5)", "txt(10)"}) setText(QString::fromLatin1(key), Day(today));
    for (const char* key : {"txt(6)", "txt(9)"}) setText(QString::fromLatin1(key), Day(year.DataInizio));
    for (const char* key : {"txt(7)", "txt(8)"}) setText(QString::fromLatin1(key), Day(year.DataFine));
    // The first option of each pair is the provisional one, so a definitive run always has to be
    // chosen by the user.
    for (int option : {0, 2, 4})
        if (auto* provisional = qobject_cast<QRadioButton*>(control(QStringLiteral("opt(%1)").arg(option))))
            provisional->setChecked(true);
    frames_[size_t(mode)]->show();
    // The size is taken after the frame is shown, because hidden widgets do not count in a
    // layout's size hint. The width is at least 370: a hint of 340 becomes 370, one of 420 stays,
    // and the height is left as hinted.
    setFixedSize(sizeHint().expandedTo(QSize(370, 0)));
    setLoading(false);
    IsLoaded = true;
}

// Confirm calls this only after ValidateForm has accepted the fields, so the text has already
// passed the date check.
QDate frmMngF24::date(const QString& key) {
    return TypedDate(text(key));
}

// Takes the number of the provisional option and reads the one after it: definitive(2) looks at
// opt(3). A control that is missing or is not a radio button answers false, that is provisional.
bool frmMngF24::definitive(int firstOption) {
    auto* option = qobject_cast<QRadioButton*>(control(QStringLiteral("opt(%1)").arg(firstOption + 1)));
    return option && option->isChecked();
}

void frmMngF24::Confirm() {
    const int mode = std::clamp(Mode, 0, 3);
    // Only the containers of the current mode are checked. The mandatory txt(4) gets no default
    // from Init, so checking the whole window would let the empty field of mode 1 get in the way
    // of the other modes.
    if (!ValidateForm(this, groups_[size_t(mode)]) || !ValidateForm(this, frames_[size_t(mode)])) return;
    // Provisional runs only read; a definitive one and a registration write
    // and need the right to change what the command key opens.
    static const char* const rightsKeys[] = {"contab\\modf24", "contab\\regf24", "contab\\certificazioni",
                                             "zaru\\certif"};
    // First option of each mode's pair. The -1 of mode 1 is never used: the test on mode below
    // short-circuits before definitive() is called, which would otherwise read opt(0), an option
    // of another frame.
    static const int definitiveOption[] = {0, -1, 2, 4};
    const bool writes = mode == 1 || definitive(definitiveOption[mode]);
    if (writes && !host::CheckMayWrite(QString::fromLatin1(rightsKeys[mode]), windowTitle())) return;
    db::Connection* company = host::Host().CompanyConnection();
    if (!company) return;
    AppSession& session = host::Host().Session();
    const ConfigContabile& year = host::Host().Context();
    switch (mode) {
    case 0:
        PrepareWithholdingPayment(*company, date("txt(0)"), date("txt(1)"), date("txt(2)"), definitive(0));
        return;
    case 1: RegisterWithholdingPayment(*company, date("txt(3)"), text(QStringLiteral("txt(4)"))); return;
    default: break;
    }
    const bool payees = mode == 2;
    // CertificateSettings keeps a reference to this object, so it must stay a named local that
    // lives until StampaCertificazioni has returned. An empty currency code falls back to EUR.
    const documents::DocumentContext context{*company, session.UserName, session.IDPC,
                                             year.CodValuta.isEmpty() ? QStringLiteral("EUR") : year.CodValuta,
                                             year.Esercizio};
    const CertificateSettings settings{context, year.FormatoValuta.isEmpty() ? QStringLiteral("#,0.00")
                                                                             : year.FormatoValuta,
                                       session.ReportsPath, session.CodCustom};
    CertificateRun run;
    run.kind = payees ? CertificateKind::Payees : CertificateKind::Clients;
    run.definitive = definitive(payees ? 2 : 4);
    // In the clients' frame the numbers run backwards: txt(9) is the start of the period and
    // txt(8) its end.
    const QString from = payees ? QStringLiteral("txt(6)") : QStringLiteral("txt(9)");
    const QString to = payees ? QStringLiteral("txt(7)") : QStringLiteral("txt(8)");
    run.from = date(from);
    run.to = date(to);
    run.fromText = text(from);
    run.toText = text(to);
    run.certificateDate = text(payees ? QStringLiteral("txt(5)") : QStringLiteral("txt(10)"));
    if (!payees) {
        run.clientFrom = text(QStringLiteral("txt(11)"));
        run.clientTo = text(QStringLiteral("txt(12)"));
    }
    // The print opens dialogs, and the window may be destroyed while they are up. The QPointer
    // becomes null in that case, so the cursor is restored only on a window that still exists;
    // nothing after the call may touch members without the same test.
    QPointer<frmMngF24> self(this);
    setCursor(Qt::WaitCursor);
    StampaCertificazioni(settings, run);
    if (self) unsetCursor();
}

void frmMngF24::browseField(QWidget* field) {
    const QString key = ControlKey(field);
    FieldList list;
    // The client fields have no list in their FieldSpec; theirs is built on the company connection
    // at each request, and without a connection nothing opens. Other fields use the list of their
    // spec, and an unset one ends the call.
    if (key == QLatin1String("txt(11)") || key == QLatin1String("txt(12)")) {
        // The active clients (state empty, 0 or -3), as every client list defines them.
        db::Connection* company = host::Host().CompanyConnection();
        if (!company) return;
        list = registries::BrowseList(*company, QStringLiteral("CLIENTI"));
    } else if (const FieldSpec* spec = FindField(fields(), key)) {
        list = spec->list;
    }
    if (!list.isSet()) return;
    if (OpenFieldList(field, list)) {
        // Focus goes back to the field first because focusNextChild moves on from the widget that
        // has it; after a choice the user lands on the control following the field.
        field->setFocus(Qt::OtherFocusReason);
        focusNextChild();
    }
}

}  // namespace velmarp::collections
