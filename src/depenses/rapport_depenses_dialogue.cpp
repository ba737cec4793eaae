/*
 * Takes an expense report from the menu entry to a file the user can share, open or keep. The page
 * registered with the navigator pops itself and starts the flow over the screen beneath: a period
 * is asked for, the rows are read locally or online, the PDF is laid out on a worker thread, and a
 * working copy is written before the action dialog opens. The coroutines hold the screen through a
 * QPointer and test it after a suspension, since it may be destroyed while a dialog or the worker
 * runs. The helpers that write, save and offer a file take their texts and prefixes as arguments,
 * so other reports can call them.
 */
#include "depenses/rapport_depenses_dialogue.h"

#include <qcoro/qcorofuture.h>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/rapport_depenses.h"
#include "impression/polices_pdf.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_calendrier.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace rapportDepenses {

// What the worker thread hands back; named outside the file's anonymous namespace, since a
// coroutine frame of this namespace holds one.
struct ResultatPdf {
  QByteArray octets;
  // Empty when the layout succeeded; the awaiting coroutine tests it before it uses `octets`.
  QString erreur;
};

namespace rapportDepensesDialogue {
namespace {

// The closure holds its own header and rows, so the worker can finish even if the screen goes
// away. A failure comes back as text in the result, and the awaiting coroutine throws it again as
// ErreurMeruva: reading, layout and writing then share one error path.
QFuture<ResultatPdf> produire(EnteteRapport e, Rows lignes, bool toutes) {
  return QtConcurrent::run([e = std::move(e), lignes = std::move(lignes), toutes]() -> ResultatPdf {
    try {
      return {pdf(e, lignes, toutes), {}};
    } catch (const std::exception& ex) {
      return {{}, texteErreur(ex)};
    }
  });
}

// Built outside the coroutine: GCC 12 miscompiles braced lists held across a suspension.
QList<ActionFichier> actions() {
  // The first entry also takes the keyboard focus in choisirAction.
  return {ActionFichier::Partager, ActionFichier::Afficher, ActionFichier::Sauvegarder};
}

// The strings are taken by value because the coroutine's frame must own them across its
// suspensions; a reference could outlive the caller's text.
QCoro::Task<> agir(QPointer<QWidget> ecran, QString copie, QString periode) {
  const ActionFichier a = co_await choisirAction(
      ecran, QStringLiteral("RapportDepensesGenere"), QStringLiteral("Rapport des dépenses généré"),
      QStringLiteral("Choisissez une action pour ce fichier"), rapportDepensesDialogue::actions());
  // The dialog may have been waiting when the screen was destroyed, and the cases below need a
  // live widget.
  if (!ecran) co_return;
  switch (a) {
    case ActionFichier::Partager:
      partage::partagerOuSignaler(ecran, copie, QStringLiteral("Rapport des dépenses"),
                                  QStringLiteral("Rapport des dépenses ") + periode);
      break;
    case ActionFichier::Afficher:
      if (auto* n = Navigateur::de(ecran))
        n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}});
      break;
    case ActionFichier::Sauvegarder: {
      // The permission is asked for only on this branch. It is a second suspension, hence the
      // second test of the screen.
      const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
      if (!ecran) co_return;
      if (!accordee) {
        BarreMessage::montrer(ecran, QStringLiteral("Permission de stockage refusée"), 4000,
                              theme::kRougeErreur);
        co_return;
      }
      // The saved copy is what gets opened here, not the working copy that Afficher shows.
      const QString sauvee = sauvegarderCopie(copie, QStringLiteral("rapport_depenses"));
      if (sauvee.isEmpty()) {
        qInfo().noquote() << QStringLiteral("Rapport des dépenses : copie impossible de ") + copie;
        co_return;
      }
      if (auto* n = Navigateur::de(ecran))
        n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), sauvee}});
      break;
    }
    // Aucune is the answer of a dismissed dialog. Fermer is not among the actions offered here; it
    // is listed so that the switch covers the whole enum.
    case ActionFichier::Aucune:
    case ActionFichier::Fermer:
      break;
  }
}
}  // namespace
}  // namespace rapportDepensesDialogue

namespace {
// Stands in the navigator only long enough to hand the flow to the screen below; it paints
// nothing, so that screen's picture stays on display meanwhile.
class PageRapportDepenses : public QWidget {
 public:
  PageRapportDepenses(QString idSuc, QString nomSuc) : _idSuc(std::move(idSuc)), _nomSuc(std::move(nomSuc)) {
    setObjectName(QStringLiteral("RapportDepenses"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With the attribute above, this keeps Qt from erasing a background before paintEvent, which
    // would otherwise blank the area for the moment the page is shown.
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    // A widget can receive several show events; only the first may start the flow.
    if (_lance) return;
    _lance = true;
    // Put off to the event loop, since the page would otherwise be popped from inside its own show
    // event. With `this` as context, the timer does nothing if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
      auto* nav = qobject_cast<Navigateur*>(parentWidget());
      // The page leaves only while it is still the current one. back() has to succeed before
      // courant() is read again below, because courant() then gives the screen that was
      // underneath.
      if (!nav || nav->courant() != this || !nav->back()) return;
      // lancer copies both strings into its frame, so the flow does not depend on this page once
      // it has left the navigator.
      lancerTache(lancer(nav->courant(), _idSuc, _nomSuc), QStringLiteral("Rapport des dépenses"));
    });
  }
  void paintEvent(QPaintEvent*) override {}

 private:
  QString _idSuc, _nomSuc;
  bool _lance = false;
};

}  // namespace

DialoguePeriode::DialoguePeriode(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("periodeRapportDepenses"));
  setWindowTitle(QStringLiteral("Rapport des dépenses"));
  setModal(true);
  setMinimumWidth(440);
  // Set directly rather than through setPeriode, which would write into `_periode` before that
  // label exists; afficher() at the end of the constructor fills it.
  _debut = _fin = horloge::maintenant().date();
  auto* l = disposition::colonne(this, {24, 20, 24, 18}, 12);
  auto* titre = libelle::simple(QStringLiteral("Rapport des dépenses"), this, "titre");
  l->addWidget(titre);

  auto* bandeau = surface::cadre(this, "panneau", QStringLiteral("puces"));
  auto* puces = disposition::ligne(bandeau, {8, 8, 8, 8}, 6);
  // The first text of each pair is the key appliquerPuce compares, and it also ends the button's
  // object name, as in "puce_week". Changing a key means changing both uses.
  const QList<QPair<const char*, const char*>> rapides{
      {"today", "Aujourd'hui"}, {"week", "Semaine"}, {"month", "Mois"}, {"year", "Année"}};
  QPushButton* premier = nullptr;
  for (const auto& [cle, libelle] : rapides) {
    auto* b = bouton::simple(QString::fromUtf8(libelle), bandeau, "puce",
                             QStringLiteral("puce_") + QLatin1String(cle));
    connect(b, &QPushButton::clicked, this, [this, c = QString::fromLatin1(cle)] { appliquerPuce(c); });
    puces->addWidget(b);
    if (!premier) premier = b;
  }
  puces->addStretch();
  l->addWidget(bandeau);

  auto* plage = new QPushButton(iconeCalendrier::plage(), QStringLiteral("Choisir une plage"), this);
  plage->setObjectName(QStringLiteral("choisirPlage"));
  plage->setProperty("role", "secondaire");
  plage->setMinimumHeight(40);
  connect(plage, &QPushButton::clicked, this, [this] {
    QPointer<DialoguePeriode> self(this);
    // The coroutine lambda captures nothing and gets the pointer as a parameter. Captures live in
    // the closure, which dies at the end of this statement, while parameters are copied into the
    // coroutine's frame and survive the wait.
    lancerTache(
        [](QPointer<DialoguePeriode> self) -> QCoro::Task<> {
          const auto p = co_await dialogueDate::choisirPeriode(
              self, QStringLiteral("Sélectionnez une période"), QDate(2020, 1, 1), QDate(3100, 1, 1));
          // A dismissed picker leaves the period as it was, and this dialog may have been closed
          // in the meantime.
          if (self && p) self->setPeriode(p->first, p->second);
        }(self),
        QStringLiteral("Choisir une plage"));
  });
  l->addWidget(plage);

  _periode = new QLabel(this);
  _periode->setObjectName(QStringLiteral("periode"));
  police::gras(_periode);
  _periode->setAlignment(Qt::AlignCenter);
  l->addWidget(_periode);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  auto* generer = bouton::simple(QStringLiteral("Générer"), this, "primaire", QStringLiteral("generer"));
  connect(generer, &QPushButton::clicked, this, &QDialog::accept);
  boutons->addWidget(annuler);
  boutons->addWidget(generer);
  l->addLayout(boutons);

  clavier::premierFocus(this, premier);
  clavier::actionPrincipale(this, generer);
  clavier::retour(this);
  afficher();
}

// Each quick period ends today. dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a
// Wednesday, 3, two days are taken off and the week starts on Monday; on a Monday nothing is.
// "today" and an unknown key match no branch, so both ends stay on today.
void DialoguePeriode::appliquerPuce(const QString& cle) {
  const QDate auj = horloge::maintenant().date();
  QDate debut = auj;
  if (cle == QLatin1String("week"))
    debut = auj.addDays(-(auj.dayOfWeek() - 1));
  else if (cle == QLatin1String("month"))
    debut = QDate(auj.year(), auj.month(), 1);
  else if (cle == QLatin1String("year"))
    debut = QDate(auj.year(), 1, 1);
  setPeriode(debut, auj);
}

void DialoguePeriode::setPeriode(QDate debut, QDate fin) {
  _debut = debut;
  _fin = fin;
  afficher();
}

void DialoguePeriode::afficher() {
  _periode->setText(_debut.toString(formatsDate::kJour) + QStringLiteral("  →  ") +
                    _fin.toString(formatsDate::kJour));
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPlageDates(QPointer<QWidget> ecran) {
  if (!ecran) co_return std::nullopt;
  // The window is the parent, so destroying it during the wait destroys the dialog too and sets
  // this pointer to null.
  QPointer<DialoguePeriode> d = new DialoguePeriode(ecran->window());
  const int code = co_await dialogueDate::attendre(d);
  // The dates are read from the dialog itself, so it must still exist even when the code says
  // Accepted.
  if (code != QDialog::Accepted || !d) co_return std::nullopt;
  co_return std::make_pair(d->debut(), d->fin());
}

QCoro::Task<QString> _openDepensesReport(QPointer<QWidget> ecran, QDate debut, QDate fin, QString idSuc,
                                         QString nomSuc) {
  QString copie;
  // Whatever throws in here, from the header to the writing of the file, ends as one log line and
  // an empty path.
  try {
    const EnteteRapport entete = enteteCourante(idSuc, nomSuc, debut, fin);
    auto& p = PreferencesStore::instance();
    const QString idm = p.texte(QStringLiteral("idm"));
    Rows lignes;
    if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui")) {
      lignes = co_await lireEnLigne(debut, fin, idm, idSuc);
    } else {
      // Awaited for its effect alone: lireLocal is synchronous and cannot wait for the database
      // itself.
      co_await DatabaseService::instance().database();
      lignes = lireLocal(debut, fin, idm, idSuc);
    }
    // Thousands of rows take seconds to lay out: the screen stays in use meanwhile. The font is
    // registered here first, on the UI thread.
    polices_pdf::famille();
    // The rows are moved because nothing reads them afterwards. An empty `idSuc` stands for all
    // branches, which is what adds the branch column.
    const ResultatPdf r =
        co_await rapportDepensesDialogue::produire(entete, std::move(lignes), idSuc.isEmpty());
    if (!r.erreur.isEmpty()) throw ErreurMeruva(r.erreur);
    copie = ecrireTemporaire(r.octets, QStringLiteral("depenses"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur rapport dépenses : ") + texteErreur(e);
    co_return QString();
  }
  // The file exists by now, so its path is returned even though there is no screen left to offer
  // it on.
  if (!ecran) co_return copie;
  co_await rapportDepensesDialogue::agir(ecran, copie, textePeriode(debut, fin));
  co_return copie;
}

QCoro::Task<> lancer(QPointer<QWidget> ecran, QString idSuc, QString nomSuc) {
  const auto periode = co_await choisirPlageDates(ecran);
  if (!periode || !ecran) co_return;
  co_await _openDepensesReport(ecran, periode->first, periode->second, idSuc, nomSuc);
}

QString ecrireTemporaire(const QByteArray& octets, const QString& prefixe) {
  const QString chemin = copieTravail::ecrire(octets, prefixe);
  // An empty path is how the failure arrives; throwing lets callers handle it in the same catch as
  // a layout error.
  if (chemin.isEmpty())
    throw ErreurMeruva(QStringLiteral("Écriture impossible : ") + copieTravail::dossier());
  return chemin;
}

QString sauvegarderCopie(const QString& fichier, const QString& prefixe) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty()) return {};
  const QString cible =
      QDir(dossier).filePath(prefixe + QLatin1Char('_') +
                             horloge::maintenant().toString(formatsDate::kFichier) + QStringLiteral(".pdf"));
  // QFile::copy refuses to overwrite, so a file already bearing this name has to go first.
  QFile::remove(cible);
  return QFile::copy(fichier, cible) ? cible : QString();
}

QCoro::Task<ActionFichier> choisirAction(QPointer<QWidget> ecran, QString nom, QString titre, QString texte,
                                         QList<ActionFichier> actions) {
  if (!ecran) co_return ActionFichier::Aucune;
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  l->addWidget(new QLabel(texte, d));
  l->addSpacing(4);
  // Shared by the button handlers and this coroutine, so the choice can still be read once the
  // dialog is gone. Its starting value is what a dismissal returns.
  auto choix = std::make_shared<ActionFichier>(ActionFichier::Aucune);
  for (const ActionFichier a : actions) {
    // An action not tested here falls through to "sauvegarder", and the label below does the same:
    // a new value of the enum needs a branch in both.
    const char* nomBouton = a == ActionFichier::Partager   ? "partager"
                            : a == ActionFichier::Afficher ? "afficher"
                            : a == ActionFichier::Fermer   ? "fermer"
                                                           : "sauvegarder";
    auto* bouton = new QPushButton(a == ActionFichier::Partager   ? QStringLiteral("Partager")
                                   : a == ActionFichier::Afficher ? QStringLiteral("Afficher")
                                   : a == ActionFichier::Fermer   ? QStringLiteral("Fermer")
                                                                  : QStringLiteral("Sauvegarder"),
                                   d);
    bouton->setObjectName(QString::fromLatin1(nomBouton));
    bouton->setMinimumHeight(40);
    bouton->setProperty("role", a == ActionFichier::Afficher ? "primaire" : "secondaire");
    // The choice is stored before accept(), which ends the wait below. `a` is copied because the
    // loop variable is gone by the time of the click.
    QObject::connect(bouton, &QPushButton::clicked, d, [d, choix, a] {
      *choix = a;
      d->accept();
    });
    l->addWidget(bouton);
    if (a == actions.first()) clavier::premierFocus(d, bouton);
  }
  clavier::retour(d);
  co_await dialogueDate::attendre(d);
  co_return *choix;
}

void enregistrerPage() {
  // A missing argument becomes an empty string through the invalid QVariant that value() returns,
  // so no separate test is needed.
  Pages::enregistrer(QStringLiteral("RapportDepenses"), [](const QVariantMap& a) {
    return new PageRapportDepenses(a.value(QStringLiteral("idSuc")).toString(),
                                   a.value(QStringLiteral("nomSuc")).toString());
  });
}

}  // namespace rapportDepenses
