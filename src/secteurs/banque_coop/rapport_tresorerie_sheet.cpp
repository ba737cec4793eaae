// The treasury report's period sheet and what is done with the file.
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/autorisations.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "impression/rapport_genere.h"
#include "secteurs/banque_coop/accueil_banque_coop.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "secteurs/banque_coop/rapport_tresorerie_coopec.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/voile.h"

namespace rapportTresorerieSheet {
namespace {
// Shared by the working copy and the saved file, so both are named from the same prefix.
const QString kPrefixe = QStringLiteral("rapport_tresorerie");

// The worker is created at the first report and then reused by the later ones, as a function-local
// static.
TravailleurBase& travailleur() {
  static TravailleurBase fil;
  return fil;
}
}  // namespace
}  // namespace rapportTresorerieSheet

// Outside the anonymous namespace: the worker's frame holds them.
namespace rapport_tresorerie_detail {
// Two fields tell three outcomes apart: `vide` true means no operation in the period, `vide` false
// with an empty `copie` means the file could not be written, and otherwise `copie` is the path of
// the working copy.
struct Fichier {
  bool vide = true;
  QString copie;
};
// A month of operations read, laid out and written on the worker: it held the screen for seconds.
struct Generation {
  // Must come from entete(), which reads the preferences before the job is handed to the worker;
  // only the rows are still missing here.
  RapportTresorerieCoopec rapport;
  // The rows have to be read before isEmpty() and pdf() mean anything. An empty period skips the
  // layout and writes no file.
  Fichier operator()(ConnexionSqlite& c) {
    rapport.lireLignes(c);
    Fichier f;
    f.vide = rapport.lignes.isEmpty();
    if (!f.vide) f.copie = rapportGenere::ecrireCopieTravail(rapport.pdf(), rapportTresorerieSheet::kPrefixe);
    return f;
  }
};
}  // namespace rapport_tresorerie_detail

namespace rapportTresorerieSheet {
namespace {

// Asked again after each long wait: the QPointer turns null if the screen was destroyed, and a
// screen that still exists may have been left for another.
bool montre(const QPointer<QWidget>& ecran) { return ecran && ecran->isVisible(); }

QPushButton* boutonAction(const QString& texte, const char* nom, const char* role, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, role, QString::fromLatin1(nom));
  b->setMinimumHeight(40);
  return b;
}

// Without a Navigateur for this screen nothing is opened and the file simply stays where it is.
void ouvrirLecteur(QWidget* ecran, const QString& chemin) {
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

// "Rapport généré": 1 share, 2 show, 3 save; 0 when closed otherwise.
QCoro::Task<int> choisirAction(QPointer<QWidget> ecran) {
  // `ecran` must not be null here; the caller tests it with montre() just before.
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("RapportGenere"));
  d->setWindowTitle(QStringLiteral("Rapport généré"));
  d->setModal(true);
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {24, 20, 24, 20});
  auto* titre = libelle::simple(QStringLiteral("Rapport généré"), d, "titre");
  l->addWidget(titre);
  l->addWidget(new QLabel(QStringLiteral("Choisissez une action pour ce fichier"), d));
  // Shared between the click handlers and this coroutine, so the choice can still be read after
  // the wait, whatever has become of the dialog. It stays 0 when no action button was clicked.
  auto choix = std::make_shared<int>(0);
  const std::tuple<int, const char*, const char*> actions[] = {
      {1, "partager", "Partager"}, {2, "afficher", "Afficher"}, {3, "sauvegarder", "Sauvegarder"}};
  auto* boutons = new QHBoxLayout;
  for (const auto& [code, nom, libelle] : actions) {
    auto* b = boutonAction(QString::fromUtf8(libelle), nom, "secondaire", d);
    // Each button keeps its own copy of the code, as the loop variable is gone by the time of the
    // click. The choice is stored before accept(), which ends the wait.
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, c = code] {
      *choix = c;
      d->accept();
    });
    boutons->addWidget(b);
  }
  l->addLayout(boutons);
  co_await dialogueDate::attendre(d);
  co_return *choix;
}
}  // namespace
}  // namespace rapportTresorerieSheet

namespace banqueCoop {
// Asks for the period, then hands it to genererRapportTresorerie. The two dates are held by shared
// pointers because the sheet's date lines also hold them, and they are read back once the sheet is
// closed.
QCoro::Task<> showRapportTresorerieModal(QPointer<QWidget> ecran) {
  if (!ecran) co_return;
  const QDateTime maintenant = horloge::maintenant();
  // 604800 seconds are 7 days: opened on 15 May, the sheet proposes 8 May to 15 May.
  auto debut = std::make_shared<QDate>(maintenant.addSecs(-604800).date());
  auto fin = std::make_shared<QDate>(maintenant.date());
  auto* d = new QDialog(ecran->window());
  QVBoxLayout* l = feuilleCoopec::preparer(d, "rapportTresorerie");
  auto* titre = new QLabel(QStringLiteral("Rapport de Trésorerie"), d);
  titre->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18pt;"));
  l->addWidget(titre);
  l->addWidget(feuilleCoopec::ligneDate(d, "dateDebut", debut, maintenant.date()));
  l->addWidget(feuilleCoopec::ligneDate(d, "dateFin", fin, maintenant.date()));
  auto* boutons = new QHBoxLayout;
  auto* annuler = rapportTresorerieSheet::boutonAction(QStringLiteral("Annuler"), "annuler", "discret", d);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* generer = rapportTresorerieSheet::boutonAction(QStringLiteral("Générer"), "generer", "primaire", d);
  QObject::connect(generer, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(annuler, 1);
  boutons->addWidget(generer, 1);
  l->addLayout(boutons);
  clavier::actionPrincipale(d, generer);
  clavier::retour(d);
  feuilleCoopec::placer(d);
  const int code = co_await dialogueDate::attendre(d);
  // The screen may have been destroyed while the sheet was open, so it is tested again before use.
  if (code == QDialog::Accepted && ecran) co_await genererRapportTresorerie(ecran, *debut, *fin);
}

// Produces the file on the worker, then lets the user choose what to do with it. Any exception up
// to that point goes to the log and ends the task, so the choice is offered only when a file
// exists.
QCoro::Task<> genererRapportTresorerie(QPointer<QWidget> ecran, QDate debut, QDate fin) {
  QString copie;
  try {
    co_await DatabaseService::instance().database();
    // Named first: a temporary aggregate in the awaited call is destroyed twice by the compiler.
    const rapport_tresorerie_detail::Generation generation{
        RapportTresorerieCoopec::entete(debut, fin, horloge::maintenant())};
    const rapport_tresorerie_detail::Fichier f =
        co_await rapportTresorerieSheet::travailleur().executer(generation);
    if (f.vide) {
      if (rapportTresorerieSheet::montre(ecran))
        BarreMessage::montrer(ecran, QStringLiteral("Aucune opération sur cette période."), 4000);
      co_return;
    }
    copie = f.copie;
    // Caught just below, which gives a failed write the same ending as a database error.
    if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Écriture du rapport impossible"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Rapport de trésorerie non produit : ") + texteErreur(e);
    co_return;
  }
  // Generating can take seconds; if the user has left the screen meanwhile, no dialog is opened
  // over another one.
  if (!rapportTresorerieSheet::montre(ecran)) co_return;
  const int action = co_await rapportTresorerieSheet::choisirAction(ecran);
  if (!ecran) co_return;
  switch (action) {
    case 1:
      partage::partagerOuSignaler(ecran, copie, QStringLiteral("Rapport de Trésorerie"),
                                  QStringLiteral("Rapport de Trésorerie"));
      break;
    case 2:
      rapportTresorerieSheet::ouvrirLecteur(ecran, copie);
      break;
    case 3: {
      // Only saving asks for the storage permission; sharing and showing work on the copy already
      // written.
      const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
      if (!accordee) {
        if (rapportTresorerieSheet::montre(ecran))
          BarreMessage::montrer(ecran, QStringLiteral("Permission de stockage refusée"), 4000);
        co_return;
      }
      const QString sauvee = rapportGenere::sauvegarder(copie, rapportTresorerieSheet::kPrefixe);
      // The file is already saved at this point, so leaving the screen only drops the reader and
      // the message.
      if (sauvee.isEmpty() || !rapportTresorerieSheet::montre(ecran)) co_return;
      rapportTresorerieSheet::ouvrirLecteur(ecran, sauvee);
      BarreMessage::montrer(ecran, QStringLiteral("Rapport sauvegardé avec succès"), 4000);
      break;
    }
    default:
      break;
  }
}
}  // namespace banqueCoop
