/*
 * Asks for a period and an operation, then produces the stock operations report and offers it to
 * the user. generer starts _openEntreesReport, which settles the branch, shows Progres, has
 * rassembler collect the rows from the server or the local database, gets the PDF written on a
 * worker thread and hands its path to rapportGenere::proposer. These coroutines can outlast the
 * widgets, so the screen is held through a QPointer and tested again after waits. The chosen
 * branch lives in a Portee shared with whoever opened the dialog.
 */
#include "stock/rapport_operations_dialog.h"

#include <qcoro/qcorofuture.h>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/database_service.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "stock/mouvement_stock_sheet.h"
#include "stock/stock_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/voile.h"

namespace rapportOperations {

// Arguments come by value because the coroutine may resume after the caller's variables are gone.
// Expected failures (no reply, a server message, no rows) return a Refus with its title and text;
// exceptions pass through to _openEntreesReport.
QCoro::Task<std::variant<Donnees, Refus>> rassembler(ReglagesMouvement r, Portee portee, QString debut,
                                                     QString fin, QString type) {
  auto& p = PreferencesStore::instance();
  Donnees d;
  d.type = type;
  d.debut = debut;
  d.fin = fin;
  d.admin = r.admin();
  d.toutesSuccursales = portee.id.isEmpty();
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  d.agent = firme.nom;
  d.entreprise = firme.entreprise;
  d.adresse = firme.adresse;
  d.telephone = firme.telephone;
  d.deviseDefaut = p.texte(QStringLiteral("devise"));
  if (d.deviseDefaut.isEmpty()) d.deviseDefaut = QStringLiteral("FC");
  // No id gives the all-branches label, a name that came with the id is used as is, and an id
  // without a name takes its label from preference.
  d.succursale = portee.id.isEmpty()     ? QStringLiteral("Toutes les succursales")
                 : !portee.nom.isEmpty() ? portee.nom
                                         : preference::nomSuccursale();
  d.genereLe = horloge::maintenant().toString(formatsDate::kMomentStocke);
  if (r.enLigne()) {
    // The server receives the label of the choice, such as "Entrées Stock", not the journal's word
    // "Entree" that lireLocal filters on.
    const ChampsFormulaire champs{{QStringLiteral("idm"), r.idm},
                                  {QStringLiteral("id_suc"), portee.id},
                                  {QStringLiteral("start_date"), debut},
                                  {QStringLiteral("end_date"), fin},
                                  {QStringLiteral("type"), type}};
    const auto a = co_await mouvementStock::apiCall(QStringLiteral("rapport_operations"), champs);
    if (!a)
      co_return Refus{QStringLiteral("Erreur"),
                      QStringLiteral("Impossible de générer le rapport : pas de réponse du serveur.")};
    const QVariant data = a->value(QStringLiteral("data"));
    // A reply counts as a success only if `data` is a list; otherwise the user sees the server's
    // message, or a general one if it is empty.
    if (data.typeId() != QMetaType::QVariantList) {
      const QString m = a->value(QStringLiteral("message")).toString();
      co_return Refus{QStringLiteral("Erreur"),
                      m.isEmpty() ? QStringLiteral("Erreur inconnue du serveur.") : m};
    }
    for (const QVariant& v : data.toList()) {
      Row l = v.toMap();
      // lireLocal computes tot_pa in SQL; here it is filled in only when the server left it out,
      // so totaux and the Total PA column find it in both modes. A qte of 3 and a pa of 2.5 give
      // 7.5; an unreadable factor gives 0.
      if (!l.contains(QStringLiteral("tot_pa")))
        l.insert(QStringLiteral("tot_pa"),
                 lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0) *
                     lecteurNombre::valeur(l.value(QStringLiteral("pa"))).value_or(0));
      d.lignes << l;
    }
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    d.lignes = lireLocal(*db, r.idm, portee.id, debut, fin, type);
  }
  if (d.lignes.isEmpty())
    co_return Refus{QStringLiteral("Aucune donnée"),
                    QStringLiteral("Aucune opération trouvée pour ce critère sur la période sélectionnée.")};
  // Needed for both sources: lireLocal brings at most 5001 rows, while the server's list is not
  // bounded above.
  limiter(d);
  co_return d;
}

// A spinner and its line; tapping outside or Escape does not close it.
class Progres : public QDialog {
 public:
  // Opens itself, and open() returns at once, so the coroutine that created it carries on while
  // the spinner shows.
  Progres(QWidget* parent, const QString& texte) : QDialog(parent) {
    setObjectName(QStringLiteral("progresRapport"));
    setModal(true);
    auto* l = disposition::ligne(this, {24, 20, 24, 20}, 16);
    l->addWidget(new Anneau(28, this));
    auto* t = libelle::simple(texte, this);
    l->addWidget(t, 1);
    poserVoile(this);
    open();
  }
  // Calls done() directly because reject(), through which QDialog sends both Escape and the
  // window's close request, does nothing here. The dialog does not delete itself on closing, hence
  // deleteLater().
  void fermer() {
    QDialog::done(Accepted);
    deleteLater();
  }
  void reject() override {}
};

namespace rapportOperationsDialog {
namespace {
// Drawing and writing run in the thread pool to keep the interface responsive; the data is moved
// in so the task owns what it reads.
QFuture<QString> ecrire(Donnees d) {
  return QtConcurrent::run([d = std::move(d)]() -> QString {
    return rapportGenere::ecrireCopieTravail(pdf(d), QString::fromLatin1(kPrefixe));
  });
}

void fermerProgres(QPointer<Progres>& progres) {
  if (progres) progres->fermer();
}
}  // namespace
}  // namespace rapportOperationsDialog

// Once the spinner is open, each way out goes through fermerProgres. A new early return must do
// the same, or the window stays blocked behind a dialog the user cannot dismiss.
QCoro::Task<> _openEntreesReport(QPointer<QWidget> ecran, ReglagesMouvement r, std::shared_ptr<Portee> portee,
                                 QString debut, QString fin, QString type) {
  if (!ecran) co_return;
  if (r.admin()) {
    const auto choix =
        co_await montrerChoixSuccursale(ecran, &DatabaseService::instance(), r.idm, r.enLigne());
    // Cancelling the choice ends the run silently and leaves the shared Portee as it was.
    if (!choix || !ecran) co_return;
    portee->id = choix->id;
    portee->nom = choix->nom;
  } else {
    portee->id = r.idsuc;
  }
  QPointer<Progres> progres =
      new Progres(ecran->window(), QStringLiteral("Génération du rapport ") + type + QStringLiteral("..."));
  QString chemin;
  try {
    auto resultat = co_await rassembler(r, *portee, debut, fin, type);
    // The screen may have closed during the wait; the result is then dropped, as there is nothing
    // left to show it on.
    if (!ecran) {
      rapportOperationsDialog::fermerProgres(progres);
      co_return;
    }
    if (auto* refus = std::get_if<Refus>(&resultat)) {
      rapportOperationsDialog::fermerProgres(progres);
      montrerResultatStock(ecran, refus->titre, refus->message);
      co_return;
    }
    chemin = co_await rapportOperationsDialog::ecrire(std::move(std::get<Donnees>(resultat)));
    // Thrown so that a failed write follows the same path as other errors: spinner closed, log
    // line, alert.
    if (chemin.isEmpty()) throw ErreurMeruva(QStringLiteral("Le fichier du rapport n'a pas pu être écrit."));
  } catch (const std::exception& e) {
    rapportOperationsDialog::fermerProgres(progres);
    qWarning().noquote() << QStringLiteral("Erreur rapport opérations : ") + texteErreur(e);
    if (ecran) montrerResultatStock(ecran, QStringLiteral("Erreur"), texteErreur(e));
    co_return;
  }
  rapportOperationsDialog::fermerProgres(progres);
  if (!ecran) co_return;
  co_await rapportGenere::proposer(ecran, chemin, QString::fromLatin1(kPrefixe));
}
}  // namespace rapportOperations

RapportOperationsDialog::RapportOperationsDialog(ReglagesMouvement r,
                                                 std::shared_ptr<rapportOperations::Portee> portee,
                                                 QWidget* ecran)
    : QDialog(ecran ? ecran->window() : nullptr),
      _reglages(std::move(r)),
      _portee(std::move(portee)),
      _ecran(ecran) {
  setObjectName(QStringLiteral("rapportOperations"));
  setWindowTitle(QStringLiteral("Rapport des Entrées - Sorties Stock"));
  setMinimumWidth(420);
  auto* l = disposition::colonne(this, {24, 20, 24, 16}, 10);
  auto* titre = libelle::simple(QStringLiteral("Rapport des Entrées - Sorties Stock"), this, "titre");
  l->addWidget(titre);
  // Builds one labelled read-only field. Its text comes from the pickers that eventFilter opens,
  // so typing cannot put a malformed date in it.
  auto champ = [this, l](const QString& nom, const QString& libelle) {
    auto* lab = new QLabel(libelle, this);
    auto* c = new QLineEdit(this);
    c->setObjectName(nom);
    c->setReadOnly(true);
    c->setPlaceholderText(libelle);
    c->setCursor(Qt::PointingHandCursor);
    c->installEventFilter(this);
    lab->setBuddy(c);
    l->addWidget(lab);
    l->addWidget(c);
    return c;
  };
  _debut = champ(QStringLiteral("dateDebut"), QStringLiteral("Date de début"));
  _fin = champ(QStringLiteral("dateFin"), QStringLiteral("Date de fin"));
  _type = champ(QStringLiteral("operation"), QStringLiteral("La liste pour quelle opération?"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  auto* generer = bouton::simple(QStringLiteral("Générer"), this, "primaire", QStringLiteral("generer"));
  boutons->addWidget(annuler);
  boutons->addWidget(generer);
  l->addSpacing(6);
  l->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(generer, &QPushButton::clicked, this, &RapportOperationsDialog::generer);
  clavier::premierFocus(this, _debut);
  clavier::actionPrincipale(this, generer);
  setAttribute(Qt::WA_DeleteOnClose);
}

// Returns while the dialog is still open. WA_DeleteOnClose destroys it on closing, so a caller
// that keeps the pointer should hold it in a QPointer.
RapportOperationsDialog* RapportOperationsDialog::choisirPlageDates(
    const ReglagesMouvement& r, std::shared_ptr<rapportOperations::Portee> portee, QWidget* ecran) {
  auto* d = new RapportOperationsDialog(r, std::move(portee), ecran);
  poserVoile(d);
  d->open();
  return d;
}

// A mouse release or the space bar on a field opens its picker, and the event is swallowed so the
// line edit does not handle it too. Other keys, Tab included, go to the base class.
bool RapportOperationsDialog::eventFilter(QObject* o, QEvent* e) {
  const bool tape = e->type() == QEvent::MouseButtonRelease ||
                    (e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space));
  if (tape) {
    if (o == _debut) choisirDate(_debut, QStringLiteral("Date de début"));
    if (o == _fin) choisirDate(_fin, QStringLiteral("Date de fin"));
    if (o == _type) choisirOperation();
    if (o == _debut || o == _fin || o == _type) return true;
  }
  return QDialog::eventFilter(o, e);
}

void RapportOperationsDialog::choisirDate(QLineEdit* champ, const QString& titre) {
  QPointer<QLineEdit> c(champ);
  // The lambda captures nothing and takes everything as parameters: those are copied into the
  // coroutine's frame, while captures would vanish with the temporary lambda.
  lancerTache(
      [](QPointer<QLineEdit> c, QString titre, QPointer<RapportOperationsDialog> self) -> QCoro::Task<> {
        // The calendar starts at the date already in the field, or at today if there is none. The
        // text must stay in ISO form, since this parse and the report's bounds rely on it.
        const QDate deja = QDate::fromString(c->text(), Qt::ISODate);
        const auto j =
            co_await dialogueDate::choisir(self, titre, deja.isValid() ? deja : horloge::maintenant().date(),
                                           QDate(2020, 1, 1), QDate(3100, 1, 1));
        if (j && c) c->setText(j->toString(formatsDate::kJourStocke));
      }(c, titre, this),
      QStringLiteral("date du rapport"));
}

void RapportOperationsDialog::choisirOperation() {
  auto* feuille = new QDialog(window(), Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(QStringLiteral("choisirOperation"));
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(feuille, {16, 14, 16, 14});
  auto* t = libelle::simple(QStringLiteral("Choisir opération"), feuille, "titre");
  l->addWidget(t);
  auto* liste = new QListWidget(feuille);
  liste->setObjectName(QStringLiteral("listeOperations"));
  liste->addItems(rapportOperations::types());
  liste->setCurrentRow(0);
  l->addWidget(liste, 1);
  QPointer<QLineEdit> champ(_type);
  // Serves both a click and a keyboard activation; if one gesture sends both signals, the second
  // pass writes the same text again.
  auto choisir = [feuille, champ](QListWidgetItem* it) {
    if (it && champ) champ->setText(it->text());
    feuille->accept();
  };
  connect(liste, &QListWidget::itemClicked, feuille, choisir);
  connect(liste, &QListWidget::itemActivated, feuille, choisir);
  // The sheet rises from the bottom of the screen's window, 60 % of its height.
  QWidget* f = _ecran ? _ecran->window() : window();
  const QRect g = f->geometry();
  // Multiplies before dividing to limit integer rounding. A window 900 high at y = 100 gives h =
  // 540 and a top edge at 100 + 900 - 540 = 460.
  const int h = g.height() * 6 / 10;
  feuille->setGeometry(g.x(), g.y() + g.height() - h, g.width(), h);
  clavier::premierFocus(feuille, liste);
  poserVoile(feuille);
  feuille->open();
}

void RapportOperationsDialog::generer() {
  if (_debut->text().isEmpty() || _fin->text().isEmpty() || _type->text().isEmpty()) {
    Avis::info(QStringLiteral("Veuillez remplir tous les champs!"), 4000,
               _ecran ? _ecran->window() : window());
    return;
  }
  // The coroutine gets its own copies, so the run continues if this dialog is closed meanwhile.
  // The dialog is not closed here, so another report can be started from the same fields.
  lancerTache(rapportOperations::_openEntreesReport(_ecran, _reglages, _portee, _debut->text(), _fin->text(),
                                                    _type->text()),
              QStringLiteral("rapport des opérations stock"));
}
