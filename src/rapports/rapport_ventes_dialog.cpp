/*
 * Lets the user pick a branch, two dates, a summary option and a cashier, then produces the sales
 * report as a PDF or an Excel export. The read-only fields open choosers through eventFilter, and
 * each chooser's coroutine writes its answer to a member and to the field. generer checks the
 * entries, copies them and awaits either _openSalesReport, which ends in a sheet to share, show or
 * save the PDF, or exporterVentesExcel. Dialogs open without blocking and are awaited through
 * attendreDialogue, so widgets can die during a wait: the coroutines hold QPointers and test them
 * after resuming.
 */
#include "rapports/rapport_ventes_dialog.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "documents/lire_pdf.h"
#include "rapports/sales_report_service.h"
#include "tableur/export_excel_ecran.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace rapportVentesDialog {
namespace {
// Opens the dialog and waits for it to close: its result, or nothing when it died with its window.
QCoro::Task<std::optional<int>> attendreDialogue(QPointer<QDialog> d) {
  // The token is a child of the dialog, so it dies in both cases: deleted by the finished handler
  // on a normal close, or along with the dialog when the parent window goes. Its death is what
  // ends the wait.
  QPointer<QObject> jeton = new QObject(d);
  QObject* const dialogue = d;
  // Held by shared pointers because the handler and the coroutine both use them, and either may
  // outlive the other.
  auto ferme = std::make_shared<bool>(false);
  auto resultat = std::make_shared<int>(0);
  QObject::connect(d, &QDialog::finished, d, [jeton, ferme, resultat](int r) {
    *ferme = true;
    *resultat = r;
    delete jeton.data();
  });
  // open() returns at once and leaves the event loop running. The finished handler is connected
  // before it, so no close can be missed.
  d->open();
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  // The token died without finished having been emitted: the dialog was destroyed, so it must not
  // be touched any more.
  if (!*ferme) co_return std::nullopt;
  // Deletion is deferred to the event loop, which lets the caller still read the dialog's widgets
  // just after its co_await, as choisirDate does with the calendar.
  dialogue->deleteLater();
  co_return *resultat;
}

// Does not set WA_DeleteOnClose: attendreDialogue disposes of the dialog once it has the result,
// and a second owner would delete it too early.
QDialog* nouveauDialogue(QWidget* parent, const char* nom, const QString& titre) {
  auto* d = new QDialog(parent);
  d->setObjectName(QString::fromLatin1(nom));
  d->setWindowTitle(titre);
  d->setModal(true);
  clavier::retour(d);
  return d;
}

// A click or Enter on an entry chooses it once and closes the list.
void relierListe(QPointer<QDialog> d, QListWidget* vue, std::shared_ptr<QString> choix,
                 std::shared_ptr<bool> choisi) {
  const auto choisir = [d, choix, choisi](QListWidgetItem* item) {
    // One gesture can emit both itemClicked and itemActivated, a double click for example. The
    // flag lets the first one through and drops the rest.
    if (!d || *choisi || !item) return;
    *choisi = true;
    *choix = item->data(Qt::UserRole).toString();
    // Accepting comes last, so that the choice is already stored when the coroutine waiting for
    // the dialog reads it.
    d->accept();
  };
  QObject::connect(vue, &QListWidget::itemClicked, d, choisir);
  QObject::connect(vue, &QListWidget::itemActivated, d, choisir);
}

// Gives a test that can be repeated during a long task. It holds a QPointer, so it answers false
// once the widget is destroyed as well as when it is hidden.
std::function<bool()> tantQueAffiche(QPointer<QWidget> w) {
  return [w] { return w && w->isVisible(); };
}

// Draws from the size and colour it is handed at paint time, with no fixed pixels apart from small
// margins. genre is 0, 1 or 2; any other value gives the disk.
QIcon icone(int genre) {
  return iconeTheme([genre](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // The 2-pixel inset leaves room for the 1.6-wide pen: a 24 x 24 icon is drawn in the square
    // from 2 to 22.
    const QRectF r(2, 2, t.width() - 4, t.height() - 4);
    switch (genre) {
      case 0:  // table
        p.drawRect(r);
        p.drawLine(QPointF(r.left(), r.top() + r.height() / 3), QPointF(r.right(), r.top() + r.height() / 3));
        p.drawLine(QPointF(r.left(), r.top() + 2 * r.height() / 3),
                   QPointF(r.right(), r.top() + 2 * r.height() / 3));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
      case 1: {  // share
        const QPointF a(r.right() - 2, r.top() + 2), b(r.left() + 2, r.center().y()),
            e(r.right() - 2, r.bottom() - 2);
        p.drawLine(a, b);
        p.drawLine(b, e);
        // The brush is filled only after the two strokes, to make solid dots of the three nodes.
        p.setBrush(c);
        for (const QPointF& x : {a, b, e}) p.drawEllipse(x, 2.2, 2.2);
        break;
      }
      case 2: {  // eye
        QPainterPath oeil;
        oeil.moveTo(r.left(), r.center().y());
        // A quadratic curve rises only halfway to its control point, hence the points placed
        // outside the square. At 24 x 24 the centre is y = 12 and the control y = 0, so the upper
        // lid peaks at 6; the lower one reaches 18, and the pupil of radius 4 fits between them.
        oeil.quadTo(r.center().x(), r.top() - 2, r.right(), r.center().y());
        oeil.quadTo(r.center().x(), r.bottom() + 2, r.left(), r.center().y());
        p.drawPath(oeil);
        p.drawEllipse(r.center(), r.height() / 5, r.height() / 5);
        break;
      }
      default: {  // disk
        p.drawRoundedRect(r, 2, 2);
        p.drawRect(QRectF(r.left() + r.width() / 4, r.top(), r.width() / 2, r.height() / 3));
        p.drawRect(
            QRectF(r.left() + r.width() / 5, r.center().y() + 1, r.width() * 3 / 5, r.height() / 2 - 2));
        break;
      }
    }
  });
}
}  // namespace
}  // namespace rapportVentesDialog

// Reads the role, account and branch once from the preferences; a later change there does not
// reach an open dialog. Dates and cashier have no default here, and generer refuses to run until
// they are chosen.
RapportVentesDialog::RapportVentesDialog(QWidget* parent) : QDialog(parent) {
  auto& p = PreferencesStore::instance();
  _role = p.texte(QStringLiteral("role"));
  _idm = p.texte(QStringLiteral("idm"));
  // Any stored value other than "oui" selects the local database for the cashier list.
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  // The stored branch is the starting choice. Users other than Admin get no branch field, so their
  // report stays on it.
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _nomSuccursale = preference::nomSuccursale();

  setObjectName(QStringLiteral("RapportVentesDialog"));
  setWindowTitle(QStringLiteral("Rapport des Ventes - Recettes"));
  setModal(true);
  setMinimumWidth(420);
  auto* racine = disposition::colonne(this, {24, 20, 24, 16}, 12);
  auto* titre = libelle::simple(QStringLiteral("Rapport des Ventes - Recettes"), this, "titre");
  racine->addWidget(titre);

  auto* defilement = defilement::zone(this);
  defilement->setProperty("role", "transparent");
  auto* contenu = surface::fond(defilement, "transparent");
  auto* l = disposition::colonne(contenu, {}, 10);
  // The field exists for Admin only. For other roles the pointer has to stay null, since the first
  // focus, eventFilter and choisirSuccursale all rely on that.
  if (_role == QLatin1String("Admin")) {
    _champSuccursale = ajouterChamp(l, QStringLiteral("Succursale"), "champSuccursale");
    _champSuccursale->setText(_nomSuccursale);
  }
  _champDebut = ajouterChamp(l, QStringLiteral("Date de début"), "champDebut");
  _champFin = ajouterChamp(l, QStringLiteral("Date de fin"), "champFin");
  _champSynthese = ajouterChamp(l, QStringLiteral("Rapport Synthèse ?"), "champSynthese");
  _champCaissier = ajouterChamp(l, QStringLiteral("Caissier(ère)"), "champCaissier");
  l->addStretch(1);
  defilement->setWidget(contenu);
  racine->addWidget(defilement, 1);

  auto* boutons = disposition::ligne(8);
  _annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  _excel = new QPushButton(rapportVentesDialog::icone(0), QStringLiteral("Excel"), this);
  _excel->setObjectName(QStringLiteral("excel"));
  _excel->setProperty("role", "secondaire");
  _generer =
      bouton::regle(new BoutonOccupe(QStringLiteral("Générer"), this), "primaire", QStringLiteral("generer"));
  for (QPushButton* b : {_annuler, _excel, static_cast<QPushButton*>(_generer)}) {
    b->setMinimumHeight(40);
    // Buttons in a QDialog are auto-default, so Enter could otherwise press Annuler or Excel when
    // one of them has the focus.
    b->setAutoDefault(false);
  }
  boutons->addWidget(_annuler);
  boutons->addStretch(1);
  boutons->addWidget(_excel);
  boutons->addWidget(_generer);
  racine->addLayout(boutons);

  connect(_annuler, &QPushButton::clicked, this, &QDialog::reject);
  // A slot cannot await, so the coroutine is handed to lancerTache. Both buttons share generer and
  // differ only by its argument.
  connect(_excel, &QPushButton::clicked, this,
          [this] { lancerTache(generer(true), QStringLiteral("RapportVentes")); });
  connect(_generer, &QPushButton::clicked, this,
          [this] { lancerTache(generer(false), QStringLiteral("RapportVentes")); });
  clavier::actionPrincipale(this, _generer);
  clavier::retour(this);
  clavier::premierFocus(this, _champSuccursale ? _champSuccursale : _champDebut);
}

// Deleting a chooser kills its token and ends the wait with an empty result. A task that resumes
// at this point still finds its QPointer to this dialog set, as QPointers are cleared later by the
// base destructor, so the test on the result is what stops it. Taking direct children only keeps
// out nested dialogs, which their own parent deletes and which would leave dangling entries in the
// list.
RapportVentesDialog::~RapportVentesDialog() {
  // Choosers go first, while the tasks awaiting them still see this dialog whole.
  for (QDialog* d : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) delete d;
}

// Builds a line edit that acts as a button: read-only, with this dialog as its event filter, which
// turns clicks and keys into a chooser. The label and field are created without a parent and get
// theirs from the layout.
QLineEdit* RapportVentesDialog::ajouterChamp(QVBoxLayout* l, const QString& libelle, const char* nom) {
  auto* etiquette = new QLabel(libelle);
  etiquette->setProperty("role", "discret");
  auto* champ = new QLineEdit;
  champ->setObjectName(QString::fromLatin1(nom));
  champ->setReadOnly(true);
  champ->setPlaceholderText(libelle);
  champ->setCursor(Qt::PointingHandCursor);
  champ->setMinimumHeight(38);
  champ->installEventFilter(this);
  l->addWidget(etiquette);
  l->addWidget(champ);
  return champ;
}

// Compares the object with each field pointer, so a new field needs both a member and a branch
// here. Events that open nothing go on to QDialog.
bool RapportVentesDialog::eventFilter(QObject* objet, QEvent* e) {
  // A chooser field shows its value, not a selection, when the focus reaches it.
  if (e->type() == QEvent::FocusIn)
    if (auto* champ = qobject_cast<QLineEdit*>(objet)) QTimer::singleShot(0, champ, &QLineEdit::deselect);
  bool ouvrir = e->type() == QEvent::MouseButtonRelease;
  // Space and F4 open the chooser from the keyboard. Enter is not among them, which leaves it to
  // the dialog's main action.
  if (e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    ouvrir = k == Qt::Key_Space || k == Qt::Key_F4;
  }
  if (!ouvrir) return QDialog::eventFilter(objet, e);
  const QString tache = QStringLiteral("RapportVentes");
  if (objet == _champSuccursale)
    lancerTache(choisirSuccursale(), tache);
  else if (objet == _champDebut)
    lancerTache(choisirDate(true), tache);
  else if (objet == _champFin)
    lancerTache(choisirDate(false), tache);
  else if (objet == _champSynthese)
    lancerTache(choisirSynthese(), tache);
  else if (objet == _champCaissier)
    lancerTache(choisirCaissier(), tache);
  else
    return QDialog::eventFilter(objet, e);
  // The event is consumed, so the line edit does not handle the click or key that opened the
  // chooser.
  return true;
}

// Serves both ends of the period: debut selects the title, the starting value, and the member and
// field that are written.
QCoro::Task<> RapportVentesDialog::choisirDate(bool debut) {
  QPointer<RapportVentesDialog> self(this);
  QPointer<QDialog> d = rapportVentesDialog::nouveauDialogue(
      this, "choixDate", debut ? QStringLiteral("Date de début") : QStringLiteral("Date de fin"));
  auto* l = new QVBoxLayout(d);
  auto* calendrier = new QCalendarWidget(d);
  calendrier->setObjectName(QStringLiteral("calendrier"));
  calendrier->setDateRange(QDate(2020, 1, 1), QDate(3100, 1, 1));
  // Reopens on the date already chosen, or on today when there is none yet.
  const std::optional<QDate> courante = debut ? _debut : _fin;
  calendrier->setSelectedDate(courante.value_or(QDate::currentDate()));
  l->addWidget(calendrier);
  auto* b = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerDate"));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("okDate"));
  b->addStretch(1);
  b->addWidget(annuler);
  b->addWidget(ok);
  l->addLayout(b);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  // A double click or Enter on a day confirms it without going through OK.
  connect(calendrier, &QCalendarWidget::activated, d, &QDialog::accept);
  clavier::premierFocus(d, calendrier);
  poserVoile(d);
  const auto r = co_await rapportVentesDialog::attendreDialogue(d);
  // Cancelling, or losing the window, leaves the former date in place. self is tested first
  // because members are written below.
  if (!self || !r || *r != QDialog::Accepted) co_return;
  // Still valid here, as the closed dialog is only scheduled for deletion; do not add a co_await
  // before this read.
  const QDate choisie = calendrier->selectedDate();
  (debut ? _debut : _fin) = choisie;
  (debut ? _champDebut : _champFin)->setText(choisie.toString(formatsDate::kJourStocke));
}

QCoro::Task<> RapportVentesDialog::choisirSynthese() {
  QPointer<RapportVentesDialog> self(this);
  QPointer<QDialog> d =
      rapportVentesDialog::nouveauDialogue(this, "questionSynthese", QStringLiteral("Rapport Synthèse ?"));
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 16);
  auto* question = new QLabel(QStringLiteral("Vous voulez un rapport synthèse ?"), d);
  question->setAlignment(Qt::AlignCenter);
  l->addWidget(question);
  auto* b = new QHBoxLayout;
  auto* non = bouton::simple(QStringLiteral("Non"), d, "secondaire", QStringLiteral("non"));
  auto* oui = bouton::simple(QStringLiteral("Oui"), d, "primaire", QStringLiteral("oui"));
  b->addWidget(non);
  b->addWidget(oui);
  l->addLayout(b);
  // Results 2 and 3 stay clear of QDialog's own 0 (Rejected) and 1 (Accepted). "Non" is thus a
  // real answer that gets stored, while Escape, which gives 0, changes nothing.
  connect(non, &QPushButton::clicked, d, [d] { d->done(2); });
  connect(oui, &QPushButton::clicked, d, [d] { d->done(3); });
  clavier::premierFocus(d, non);
  poserVoile(d);
  const auto r = co_await rapportVentesDialog::attendreDialogue(d);
  if (!self || !r || (*r != 2 && *r != 3)) co_return;
  _synthese = *r == 3 ? QStringLiteral("oui") : QStringLiteral("non");
  _champSynthese->setText(_synthese);
}

// Lists the account's users as name and email, from the server in online mode and from the local
// login table otherwise. A failed request, a refused status or an answer without "data" gives an
// empty list rather than an exception, so the caller treats them like an account with no users.
QCoro::Task<QList<QPair<QString, QString>>> RapportVentesDialog::utilisateurs() {
  QList<QPair<QString, QString>> liste;
  if (_enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_caissiers")},
                                  {QStringLiteral("idm"), _idm}};
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(SalesReportService::kChemin), champs, SalesReportService::kDelaiCaissiersMs);
    // Parsing comes first: rep.json is read below only if this succeeded.
    if (!rep.lireJson()) {
      qInfo().noquote() << QStringLiteral("get_caissiers erreur: ") + rep.texteEchec();
      co_return liste;
    }
    if (!serveur::status(rep.json) || !rep.json.contains(QStringLiteral("data"))) co_return liste;
    for (const QJsonValue& v : serveur::data(rep.json).toArray()) {
      const QJsonObject o = v.toObject();
      liste.append(
          {serveur::texte(o.value(QStringLiteral("nom"))), serveur::texte(o.value(QStringLiteral("email")))});
    }
    co_return liste;
  }
  Executor* db = co_await DatabaseService::instance().database();
  for (const Row& r :
       db->rawQuery(QStringLiteral("SELECT nom, email FROM login WHERE idm = ? ORDER BY id"), {_idm}))
    liste.append({r.value(QStringLiteral("nom")).toString(), r.value(QStringLiteral("email")).toString()});
  co_return liste;
}

QCoro::Task<> RapportVentesDialog::choisirCaissier() {
  QPointer<RapportVentesDialog> self(this);
  const auto liste = co_await utilisateurs();
  // The dialog may have been closed while the users were loading, and the new chooser needs it as
  // parent.
  if (!self) co_return;
  if (liste.isEmpty()) {
    Avis::erreur(QStringLiteral("Aucun utilisateur disponible disponible."), 4000, this);
    co_return;
  }
  QPointer<QDialog> d =
      rapportVentesDialog::nouveauDialogue(this, "listeCaissiers", QStringLiteral("Caissier(ère)"));
  auto* l = disposition::colonne(d, {20, 16, 20, 16});
  auto* entete = new QLabel(
      QStringLiteral("Générer le rapport pour un utilisateur ou pour l'ensemble des utilisateurs"), d);
  entete->setWordWrap(true);
  entete->setProperty("role", "sous-titre");
  l->addWidget(entete);
  auto* vue = new QListWidget(d);
  vue->setObjectName(QStringLiteral("utilisateurs"));
  // Created before the users so that it holds row 0, the row preselected below. Its value is the
  // literal word "tous", which goes into the report's entries in place of an email.
  auto* tous = new QListWidgetItem(QStringLiteral("tous"), vue);
  tous->setData(Qt::UserRole, QStringLiteral("tous"));
  for (const auto& [nom, email] : liste) {
    // Shows the name and email on two lines but carries the email alone, and that is what is kept
    // and displayed as the cashier. Passing the list as parent also adds the item to it.
    auto* item = new QListWidgetItem(nom + QLatin1Char('\n') + email, vue);
    item->setData(Qt::UserRole, email);
    item->setSizeHint(QSize(0, 48));
  }
  tous->setSizeHint(QSize(0, 40));
  vue->setCurrentRow(0);
  l->addWidget(vue, 1);
  auto choix = std::make_shared<QString>();
  auto choisi = std::make_shared<bool>(false);
  rapportVentesDialog::relierListe(d, vue, choix, choisi);
  clavier::premierFocus(d, vue);
  const QSize fenetre = window()->size();
  d->setMaximumSize(int(fenetre.width() * 0.9), int(fenetre.height() * 0.8));
  // The height follows the number of users up to 80% of the window: 3 users give 60 + 48 * 5 =
  // 300, while 10 give 636, cut to 560 in a window 700 high.
  d->resize(std::min(480, d->maximumWidth()), std::min(60 + 48 * int(liste.size() + 2), d->maximumHeight()));
  poserVoile(d);
  const auto r = co_await rapportVentesDialog::attendreDialogue(d);
  // Tests the flag and not the result code, so a close without a picked entry keeps the former
  // cashier.
  if (!self || !r || !*choisi) co_return;
  _caissier = *choix;
  _champCaissier->setText(_caissier);
}

// Keeps the former branch when the chooser is dismissed. The id and name are replaced together,
// since the report filters on one and prints the other; an empty id stands for all branches in the
// Excel export.
QCoro::Task<> RapportVentesDialog::choisirSuccursale() {
  QPointer<RapportVentesDialog> self(this);
  const auto choix = co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _idm, _enLigne);
  if (!self || !choix) co_return;
  _idSuc = choix->id;
  _nomSuccursale = choix->nom;
  if (_champSuccursale) _champSuccursale->setText(_nomSuccursale);
}

// The flag is what generer checks; disabling the buttons shows the same state to the user. Every
// call with true needs a matching false, or the dialog stays locked.
void RapportVentesDialog::setOccupe(bool oui) {
  _occupe = oui;
  _annuler->setEnabled(!oui);
  _excel->setEnabled(!oui);
  _generer->setOccupe(oui);
}

// Runs one report at a time: a second call during a run returns at once. The summary question is
// not required, and for the Excel export anything but "oui" means the detailed report.
QCoro::Task<> RapportVentesDialog::generer(bool excel) {
  if (_occupe) co_return;
  if (!_debut || !_fin || _caissier.isEmpty()) {
    Avis::erreur(QStringLiteral("Veuillez remplir tous les champs!"), 4000, this);
    co_return;
  }
  QPointer<RapportVentesDialog> self(this);
  setOccupe(true);
  // The entries are copied before the first wait, so the file name, the query and the texts all
  // describe the same choice even if a member changes meanwhile.
  const EntreesRapportVentes e{_debut->toString(formatsDate::kJourStocke),
                               _fin->toString(formatsDate::kJourStocke),
                               _synthese,
                               _caissier,
                               _idSuc,
                               _nomSuccursale};
  try {
    if (excel)
      co_await exporterVentesExcel(this, e);
    else
      co_await _openSalesReport(this, e);
  } catch (const std::exception& ex) {
    // Receives what the two exports do not handle themselves, for instance a failure while reading
    // the totals by payment method. Catching it here lets the busy state be lifted below.
    qWarning().noquote() << QStringLiteral("RapportVentes: ") + QString::fromUtf8(ex.what());
  }
  // The dialog may have been destroyed during the report, and its buttons with it.
  if (self) setOccupe(false);
}

// --- entry and output sheet

QCoro::Task<> RapportVentesDialog::generateSalesReport(QPointer<QWidget> context) {
  // The caller's widget is held weakly, as the task may start after it has gone. The result of the
  // dialog is ignored: reports are produced while it is open, not from its closing code.
  if (!context) co_return;
  QPointer<QDialog> d = new RapportVentesDialog(context->window());
  const QSize fenetre = context->window()->size();
  // In a 1024 x 700 window the dialog takes its full 520 x 560; at 500 wide it would get 450.
  d->resize(std::min(520, int(fenetre.width() * 0.9)), std::min(560, int(fenetre.height() * 0.9)));
  poserVoile(d);
  co_await rapportVentesDialog::attendreDialogue(d);
}

namespace rapportVentes {

// Returns the path of the copy, or an empty string when there is no documents folder or the copy
// fails. The working file is left as it is.
QString sauvegarderCopie(const QString& fichier) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty()) return {};
  const QString cible = QDir(dossier).filePath(QStringLiteral("rapport_ventes_") +
                                               QDateTime::currentDateTime().toString(formatsDate::kFichier) +
                                               QStringLiteral(".pdf"));
  QFile::remove(cible);  // a second save in the same second replaces the first
  // QFile::copy refuses to overwrite, which is why the target is removed first.
  return QFile::copy(fichier, cible) ? cible : QString();
}

namespace {
// The viewer in a window of its own above the sheet: closing it comes back to the sheet.
void afficher(QWidget* feuille, const QString& chemin) {
  auto* d = new QDialog(feuille);
  d->setObjectName(QStringLiteral("visionneuseRapportVentes"));
  d->setWindowTitle(QStringLiteral("Rapport des ventes"));
  // Nobody awaits this window, so it has to delete itself, unlike the dialogs that go through
  // attendreDialogue.
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(d, {});
  auto* lecteur = new LirePDF(chemin, d);
  l->addWidget(lecteur);
  // The viewer's own back button, if it has one, closes this window.
  if (auto* retour = lecteur->findChild<QToolButton*>(QStringLiteral("retour")))
    QObject::connect(retour, &QToolButton::clicked, d, &QDialog::close);
  // Measured on the window under the sheet, since the sheet itself is only as tall as its buttons.
  // With no parent window, the fallback gives 921 x 630.
  const QSize fenetre = feuille->window()->parentWidget()
                            ? feuille->window()->parentWidget()->window()->size()
                            : QSize(1024, 700);
  d->resize(int(fenetre.width() * 0.9), int(fenetre.height() * 0.9));
  d->open();
  Avis::info(QStringLiteral("Vous êtes sur windows"), 3000, d);
}
}  // namespace

namespace {
// Builds the sheet without opening it; feuilleSortie does that and waits. partage is set here by
// the share button and read there once the sheet is closed.
QDialog* construireFeuille(QWidget* fenetre, const QString& fichier, const QString& dateDebut,
                           const QString& dateFin, std::shared_ptr<bool> partage) {
  auto* d = new QDialog(fenetre, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(QStringLiteral("feuilleRapportVentes"));
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", QStringLiteral("feuille"));
  d->setWindowTitle(QStringLiteral("Rapport des ventes (recettes) généré"));
  d->setModal(true);
  auto* l = disposition::colonne(d, {24, 8, 24, 16}, 10);
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", QStringLiteral("poignee"));
  poignee->setFixedSize(48, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* titre = libelle::simple(QStringLiteral("Rapport des ventes (recettes) généré"), d, "titre");
  l->addWidget(titre);
  auto* texte = libelle::simple(QStringLiteral("Choisissez une action pour ce fichier"), d, "discret");
  l->addWidget(texte);
  // A negative icon number means no icon. Inside, bouton::simple still finds the namespace,
  // because a name before :: is looked up among namespaces and types, not variables.
  const auto bouton = [&](const char* nom, const QString& libelle, int icone, const char* role) {
    auto* b = bouton::simple(libelle, d, role, QString::fromLatin1(nom));
    if (icone >= 0) b->setIcon(rapportVentesDialog::icone(icone));
    b->setMinimumHeight(42);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
  };
  QPointer<QDialog> feuille = d;
  // The call stands on the left of || so that it runs on each click, even after a first successful
  // share. Keeping the old value on the right means a later failed attempt cannot reset the flag.
  QObject::connect(bouton("partager", QStringLiteral("Partager"), 1, "secondaire"), &QPushButton::clicked, d,
                   [feuille, fichier, dateDebut, dateFin, partage] {
                     *partage =
                         partage::partagerOuSignaler(feuille, fichier, QStringLiteral("Rapport des ventes"),
                                                     QStringLiteral("Rapport des ventes / recettes du ") +
                                                         dateDebut + QStringLiteral(" au ") + dateFin) ||
                         *partage;
                   });
  QObject::connect(bouton("afficher", QStringLiteral("Afficher"), 2, "secondaire"), &QPushButton::clicked, d,
                   [feuille, fichier] {
                     if (feuille) afficher(feuille, fichier);
                   });
  QObject::connect(bouton("sauvegarder", QStringLiteral("Sauvegarder"), 3, "secondaire"),
                   &QPushButton::clicked, d, [feuille, fichier] {
                     // The sheet and path are passed as parameters, not captured: parameters are
                     // copied into the coroutine's frame, whereas captures would die with the
                     // temporary lambda at the first suspension.
                     lancerTache(
                         [](QPointer<QDialog> f, QString chemin) -> QCoro::Task<> {
                           const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
                           // The sheet can be closed while the permission is being asked for.
                           if (!f) co_return;
                           if (!accordee) {
                             Avis::erreur(QStringLiteral("Permission de stockage refusée"), 4000, f);
                             co_return;
                           }
                           const QString copie = sauvegarderCopie(chemin);
                           // Opens the saved copy, not the working file, which feuilleSortie may
                           // remove.
                           if (!copie.isEmpty()) afficher(f, copie);
                         }(feuille, fichier),
                         QStringLiteral("RapportVentes"));
                   });
  auto* annuler = bouton("annulerFeuille", QStringLiteral("Annuler"), -1, "discret");
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  clavier::retour(d);
  clavier::premierFocus(d, d->findChild<QPushButton*>(QStringLiteral("partager")));
  const int largeur = std::min(fenetre->width(), 560);
  // The width is fixed before adjustSize so that the height suits the final width, and that height
  // is needed for the position below.
  d->setFixedWidth(largeur);
  d->adjustSize();
  // Centres the sheet on the bottom edge of the window. For a window of 1024 x 700 and a sheet 300
  // high, the width is 560 and the corner is at x = 232, y = 400 inside the window.
  const QPoint coin =
      fenetre->mapToGlobal(QPoint((fenetre->width() - largeur) / 2, fenetre->height() - d->height()));
  d->move(coin);
  poserVoile(d);
  return d;
}
}  // namespace

// Takes charge of the working file: once the sheet is gone, closed or destroyed, the file is
// deleted unless it was shared. Callers must not use the path afterwards.
QCoro::Task<> feuilleSortie(QPointer<QWidget> context, QString fichier, QString dateDebut, QString dateFin) {
  if (!context) co_return;
  // Shared because the sheet's handlers are destroyed with it, while the flag is still read after
  // the wait.
  auto partage = std::make_shared<bool>(false);
  QPointer<QDialog> d = construireFeuille(context->window(), fichier, dateDebut, dateFin, partage);
  co_await rapportVentesDialog::attendreDialogue(d);
  // The working copy goes with the sheet, unless another application was handed it.
  if (!*partage) QFile::remove(fichier);
}

}  // namespace rapportVentes

// --- the two roads

namespace rapportVentesDialog {
namespace {
// The immediate form of tantQueAffiche, for the checks made after a wait.
bool affiche(const QPointer<QWidget>& w) { return w && w->isVisible(); }
}  // namespace
}  // namespace rapportVentesDialog

// Produces the PDF and then offers it. Both arguments are held by value in the coroutine's frame,
// so they last through the waits whatever the caller does.
QCoro::Task<> RapportVentesDialog::_openSalesReport(QPointer<QWidget> context, EntreesRapportVentes e) {
  QString erreur;
  QString chemin;
  try {
    // The service receives the visibility test itself, not its present answer, so it can consult
    // it during the work.
    chemin = co_await SalesReportService::produireFichier(e, rapportVentesDialog::tantQueAffiche(context));
  } catch (const std::exception& ex) {
    erreur = texteErreur(ex);
  }
  if (!erreur.isEmpty()) {
    qInfo().noquote() << QStringLiteral("SalesReportService._openSalesReport : ") + erreur;
    if (rapportVentesDialog::affiche(context))
      Avis::erreur(QStringLiteral("Erreur : ") + erreur, 4000, context);
    co_return;
  }
  // An empty path without an exception means there is no file to offer, and the task ends without
  // a message.
  if (chemin.isEmpty() || !rapportVentesDialog::affiche(context)) co_return;
  co_await rapportVentes::feuilleSortie(context, chemin, e.dateDebut, e.dateFin);
}

// Reads the sales, then the totals by payment method, and turns both into rows for the spreadsheet
// export. The screen is checked after each read, since it may have closed in the meantime.
QCoro::Task<> RapportVentesDialog::exporterVentesExcel(QPointer<QWidget> context, EntreesRapportVentes e) {
  using S = SalesReportService;
  auto& p = PreferencesStore::instance();
  const QString entreprise = p.texte(QStringLiteral("entreprise"));
  const QString idm = p.texte(QStringLiteral("idm"), QStringLiteral("0"));
  const ContexteRapportVentes ctx = S::contexteCourant();
  // An empty branch id becomes "%", the SQL LIKE wildcard, and the heading below changes with it.
  // A branch chosen without a name falls back to the name in the preferences.
  const QString filtre = e.idSuc.isEmpty() ? QStringLiteral("%") : e.idSuc;
  const QString nom = e.idSuc.isEmpty()            ? QStringLiteral("Toutes les succursales")
                      : !e.nomSuccursale.isEmpty() ? e.nomSuccursale
                                                   : preference::nomSuccursale();
  const QString secteur = p.texte(QStringLiteral("secteur"), QStringLiteral("COMMERCE"));
  TermesSecteur::setSecteur(secteur);
  const bool synthese = e.synthese == QLatin1String("oui");
  const bool admin = p.texte(QStringLiteral("role"), QStringLiteral("User")) == QLatin1String("Admin");
  const bool frais = S::secteurFrais(secteur);
  const QString payeur = S::motPayeur(secteur);
  // params and r carry the same selection in two forms and travel together to both reads, so a new
  // criterion has to be added to the two of them.
  const QVariantList params = S::parametres(idm, filtre, e);
  const RequeteRapportVentes r{
      QStringLiteral("lignes_ventes"), idm, filtre, e.dateDebut, e.dateFin, e.caissier, synthese, frais};
  Rows lignes;
  QString erreur;
  try {
    lignes = co_await S::_q(ctx, r, S::_requeteVentes(ctx.axe, e.caissier, frais, synthese), params);
  } catch (const std::exception& ex) {
    erreur = texteErreur(ex);
  }
  // The error is kept in a string until this check, so that no message is raised over a closed
  // screen.
  if (!rapportVentesDialog::affiche(context)) co_return;
  if (!erreur.isEmpty()) {
    Avis::erreur(QStringLiteral("Lecture des ventes impossible : ") + erreur, 4000, context);
    co_return;
  }
  // Stops before the second read: an empty period gives a notice, not a workbook with headings
  // alone.
  if (lignes.isEmpty()) {
    Avis::attention(QStringLiteral("Aucune vente sur cette periode."), 4000, context);
    co_return;
  }
  const TotauxParMoyen moyens = co_await S::_totauxParMoyen(ctx, r, params);
  if (!rapportVentesDialog::affiche(context)) co_return;
  const QList<QStringList> rows =
      S::lignesClasseur(e, entreprise, nom, ctx.journee(), synthese, admin, frais, payeur, lignes, moyens);
  co_await ExportExcelEcran::exporter(
      context, rows, QStringLiteral("rapport_ventes_") + e.dateDebut + QLatin1Char('_') + e.dateFin,
      QStringLiteral("Ventes"));
}
