/*
 * Lists the school years, lets them be added or renamed, and lets one be made the current year.
 * The save button of a dialog leads to addClass or updateClass. Ticking the box takes a longer
 * path: definirDepuisAjout or definirDepuisModification shows the ring, then definirPuisEcrire
 * asks the server, records the current year, writes the row and closes the dialog. Those steps are
 * coroutines, so the screen and the widgets are tested again after a wait.
 */
#include "secteurs/ecole/annees_screen.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/annee_scolaire.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "secteurs/ecole/structure_ecole.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/disposition.h"

const QString AnneesScreen::kCheminAnnee = QStringLiteral("/meruva/mob/checkanne.php");

namespace anneesScreen {
namespace {
const QString kTache = QStringLiteral("Années scolaires");
const QString kEchecAnnee = QStringLiteral("Erreur : La requête a échoué.");

// A function and not a constant like its neighbours, because the term depends on the sector, which
// the constructor sets at run time.
QString anneeMin() { return TermesSecteur::annee().toLower(); }

// What a year lacks to be saved: its name, and on an add its code too (pupils' entry years name it).
QString manque(const QString& nom, const std::optional<QString>& code) {
  const QString annee = TermesSecteur::anneeScolaire().toLower();
  if (nom.trimmed().isEmpty()) return QStringLiteral("Veuillez saisir le nom de l'") + annee + u'.';
  // No value means the code is not asked for, as in an edit; a blank text means it was asked for
  // and is missing.
  if (code && code->trimmed().isEmpty())
    return QStringLiteral("Veuillez saisir le code de l'") + annee + u'.';
  return {};
}

// Says what is missing and puts the cursor in that field.
bool saisieComplete(QWidget* fenetre, QLineEdit* nom, QLineEdit* code) {
  // A null code field stands for the edit dialog. The focus below goes to the name first, in the
  // same order as the checks, so the cursor lands in the field the message speaks of.
  const QString manque =
      anneesScreen::manque(nom->text(), code ? std::optional<QString>(code->text()) : std::nullopt);
  if (manque.isEmpty()) return true;
  Avis::erreur(manque, Avis::kDureeLongueMs, fenetre);
  (nom->text().trimmed().isEmpty() || !code ? nom : code)->setFocus();
  return false;
}
}  // namespace
}  // namespace anneesScreen

// The check box, and the ring that takes its place while the server is asked.
struct AnneesScreen::Case {
  // Copies of this struct live in handlers and coroutines that can outlast the dialog. The guarded
  // pointers turn null when the widgets are destroyed, and attente then does nothing.
  QPointer<QStackedWidget> pile;
  QPointer<QCheckBox> boite;
  void attente(bool oui) const {
    if (!pile) return;
    if (!oui && boite) {
      // The tick is removed without emitting toggled, so giving up does not run the handler again
      // and the user can tick once more to retry.
      const QSignalBlocker b(boite);
      boite->setChecked(false);
    }
    // Page 0 is the box and page 1 the ring, the order in which caseACocher adds them.
    pile->setCurrentIndex(oui ? 1 : 0);
  }
};

AnneesScreen::AnneesScreen(QWidget* parent) : ListeEcoleScreen(parent) {
  setObjectName(QStringLiteral("AnneesScreen"));
  _anneeCourante = anneeScolaire::courante();
  _data.refresh();
  // Has to come before the labels below: they are built once, from the terms of the sector set
  // here.
  TermesSecteur::setSecteur(preference::texte(QStringLiteral("secteur")));
  const QString pluriel = TermesSecteur::estUniversite() ? QStringLiteral("Années académiques")
                                                         : QStringLiteral("Années Scolaires");
  // The three column titles must stay in step with the three cells returned by cellules: name,
  // code, head count.
  construire({&EcoleDataService::getAnnees,
              QStringLiteral("anneescolaire"),
              QStringLiteral("/meruva/mob/sync_annees_scolaires.php"),
              QStringLiteral("annees_scolaires"),
              QStringLiteral("Rechercher ") + TermesSecteur::annee() + QStringLiteral("..."),
              QStringLiteral("Aucune ") + anneesScreen::anneeMin(),
              QStringLiteral("📅"),
              QStringLiteral("Importer les ") + pluriel,
              QStringLiteral("Exporter les ") + pluriel,
              {QStringLiteral("nom"), QStringLiteral("code")},
              {QStringLiteral("Nom"), QStringLiteral("Code"), QStringLiteral("Effectif")},
              QStringLiteral("Erreur lors du chargement : "),
              QStringLiteral("Êtes-vous sûr de vouloir supprimer cette ") + anneesScreen::anneeMin() +
                  QStringLiteral(" ?"),
              (TermesSecteur::estUniversite() ? QStringLiteral("Années académiques")
                                              : QStringLiteral("Années scolaires")) +
                  QStringLiteral(" synchronisées en ligne avec succès !")});
}

QCoro::Task<> AnneesScreen::lireComptes() { _comptes = co_await _data.countApprenantsByAnnee(); }

// The counts are looked up by the year's code, not its name; a year without an entry counts 0.
int AnneesScreen::compte(const Row& ligne) const { return _comptes.value(enTexte::champ(ligne, "code"), 0); }

QList<CelluleEcole> AnneesScreen::cellules(const Row& l) const {
  return {{enTexte::champ(l, "nom"), true},
          {enTexte::champ(l, "code"), false, "discret"},
          {QString::number(compte(l))}};
}

CarteEcole AnneesScreen::carte(const Row& l) const {
  CarteEcole c;
  const QString nom = enTexte::champ(l, "nom");
  c.glyphe = QStringLiteral("📅");
  // Green marks the current year and red the others. The comparison is by name because the current
  // year is recorded by name.
  c.badge = nom == _anneeCourante ? QColor(0x2E, 0x7D, 0x32) : QColor(0xD3, 0x2F, 0x2F);
  c.titre = nom;
  c.droite = enTexte::champ(l, "code");
  const int n = compte(l);
  c.sous = QString::number(n) + QLatin1Char(' ') + TermesSecteur::etudiant() + QStringLiteral("(s)");
  c.roleSous = n < 1 ? "discret" : "accent";
  return c;
}

QCoro::Task<bool> AnneesScreen::addClass(QString nom, QString code) {
  if (const QString manque = anneesScreen::manque(nom, code); !manque.isEmpty()) throw ErreurMeruva(manque);
  _data.refresh();
  Row valeurs;
  valeurs.insert(QStringLiteral("nom"), nom);
  valeurs.insert(QStringLiteral("code"), code);
  // Offline, an exception leaves this method and the caller reports it; online, it is reported
  // below and the result is true.
  if (!_data.online()) co_return co_await ajouterLigne(valeurs);
  // Online, the years' add reports its own failure and the dialog closes as after a save.
  QPointer<AnneesScreen> self(this);
  try {
    co_return co_await ajouterLigne(valeurs);
  } catch (const std::exception& e) {
    // The screen may have been destroyed during the await, and window() would then use a dead
    // object.
    if (!self) co_return true;
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
  // Reached after a failed online add. The reload is started and not awaited, so the dialog does
  // not wait for it.
  lancerTache(recharger(), anneesScreen::kTache);
  co_return true;
}

// Not a coroutine itself: the check throws at the call, before a task exists, so callers must have
// the call inside their try. The code is left untouched because pupils' entry years refer to it.
QCoro::Task<> AnneesScreen::updateClass(qint64 id, QString nom) {
  if (const QString manque = anneesScreen::manque(nom, std::nullopt); !manque.isEmpty())
    throw ErreurMeruva(manque);
  return modifierLigne(id, {{QStringLiteral("nom"), nom}});
}

QCoro::Task<bool> AnneesScreen::demanderAnneeCourante(QString nom) {
  ChampsFormulaire champs;
  champs.append({QStringLiteral("idm"), preference::texte(QStringLiteral("idm"), QStringLiteral("no"))});
  champs.append({QStringLiteral("idsuc"), preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))});
  champs.append({QStringLiteral("nom"), nom});
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kCheminAnnee, champs,
                                                                             horloge::delaiMs(kDelaiAnneeMs));
  // The body must be exactly "success" once the surrounding blanks are removed; another status,
  // another text or another letter case counts as a refusal.
  co_return r.statutHttp == 200 && r.corps.trimmed() == "success";
}

namespace anneesScreen {
namespace {
// The check box of both dialogs, with the ring that replaces it while the server answers.
QStackedWidget* caseACocher(QVBoxLayout* corps, QWidget* parent, QCheckBox** boite) {
  auto* pile = new QStackedWidget(parent);
  *boite = new QCheckBox(
      QStringLiteral("Définir comme ") + anneesScreen::anneeMin() + QStringLiteral(" en cours"), pile);
  (*boite)->setObjectName(QStringLiteral("anneeEnCours"));
  pile->addWidget(*boite);
  auto* attente = new QWidget(pile);
  auto* la = disposition::ligne(attente, {});
  auto* anneau = new Anneau(22, attente);
  anneau->setObjectName(QStringLiteral("attenteAnnee"));
  la->addWidget(anneau);
  la->addStretch();
  pile->addWidget(attente);
  // The height is fixed to the larger of the box's own and 28, so a box of 20 gives 28 and
  // swapping it for the ring does not shift the dialog.
  pile->setFixedHeight(std::max((*boite)->sizeHint().height(), 28));
  corps->addWidget(pile);
  return pile;
}
}  // namespace
}  // namespace anneesScreen

void AnneesScreen::ouvrirAjout() {
  Dialogue d =
      dialogue(QStringLiteral("dialogueAjout"), QStringLiteral("Ajouter une ") + anneesScreen::anneeMin(),
               QStringLiteral("Enregistrer"), "succes", true);
  QLineEdit* nom = champ(d, QStringLiteral("Nom"), "nom");
  QLineEdit* code = champ(d, QStringLiteral("Code"), "code");
  QCheckBox* boite = nullptr;
  // Braces are evaluated from left to right, so caseACocher has already filled boite when it is
  // copied into the second member.
  Case c{anneesScreen::caseACocher(d.corps, d.zone, &boite), boite};
  // The dialog is the context of the connection, so the handler is disconnected when the dialog is
  // destroyed. The captures are copies because this method returns while the dialog is still open.
  connect(boite, &QCheckBox::toggled, d.d, [this, d, nom, code, c](bool coche) {
    if (!coche) return;
    if (!anneesScreen::saisieComplete(window(), nom, code)) {
      c.attente(false);
      return;
    }
    // The texts are copied at the moment of the tick: typing during the wait does not change what
    // is sent and saved.
    lancerTache(definirDepuisAjout(d, nom->text(), code->text(), c), anneesScreen::kTache);
  });
  brancherEnregistrement(
      d, [this, nom, code] { return addClass(nom->text(), code->text()); },
      [this, nom, code] { return anneesScreen::saisieComplete(window(), nom, code); });
  d.d->open();
  nom->setFocus();
}

QCoro::Task<> AnneesScreen::definirDepuisAjout(Dialogue d, QString nom, QString code, Case c) {
  c.attente(true);
  // Stops when the code and the name both match one listed year, before the server is asked, so
  // the current year is not changed. A match on one of them goes on.
  for (const Row& l : toutes())
    if (enTexte::champ(l, "code") == code && enTexte::champ(l, "nom") == nom) {
      Avis::erreur(QStringLiteral("Une ") + TermesSecteur::anneeScolaire().toLower() +
                       QStringLiteral(" correspondante existe déjà."),
                   Avis::kDureeLongueMs, window());
      c.attente(false);
      co_return;
    }
  // A name or code already listed adds nothing.
  std::function<QCoro::Task<bool>()> ecrire = [this, nom, code] { return addClass(nom, code); };
  co_await definirPuisEcrire(d, nom, c, std::move(ecrire));
}

void AnneesScreen::ouvrirModification(const Row& ligne) {
  const QString courante = anneeScolaire::courante();
  const QString ancien = enTexte::champ(ligne, "nom");
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  Dialogue d =
      dialogue(QStringLiteral("dialogueModification"), QStringLiteral("Modifier ") + TermesSecteur::annee(),
               QStringLiteral("Modifier"), "succes", true);
  QLineEdit* nom = champ(d, QStringLiteral("Nom"), "nom", ancien);
  // The year that is already current gets no box, since there is nothing to define.
  if (ancien != courante) {
    QCheckBox* boite = nullptr;
    Case c{anneesScreen::caseACocher(d.corps, d.zone, &boite), boite};
    connect(boite, &QCheckBox::toggled, d.d, [this, d, id, nom, c](bool coche) {
      if (!coche) return;
      if (!anneesScreen::saisieComplete(window(), nom, nullptr)) {
        c.attente(false);
        return;
      }
      lancerTache(definirDepuisModification(d, id, nom->text(), c), anneesScreen::kTache);
    });
  }
  // updateClass yields no value, so puisVrai adapts it to the bool task expected from a save.
  brancherEnregistrement(
      d, [this, id, nom] { return puisVrai(updateClass(id, nom->text())); },
      [this, nom] { return anneesScreen::saisieComplete(window(), nom, nullptr); });
  d.d->open();
  nom->setFocus();
}

QCoro::Task<> AnneesScreen::definirDepuisModification(Dialogue d, qint64 id, QString nom, Case c) {
  c.attente(true);
  std::function<QCoro::Task<bool>()> ecrire = [this, id, nom] { return puisVrai(updateClass(id, nom)); };
  co_await definirPuisEcrire(d, nom, c, std::move(ecrire));
}

// The order matters: a refusal by the server leaves the current year and the row as they were,
// while a failed write comes after the current year has been recorded and keeps the dialog open
// for another try.
QCoro::Task<> AnneesScreen::definirPuisEcrire(Dialogue d, QString nom, Case c,
                                              std::function<QCoro::Task<bool>()> ecrire) {
  QPointer<AnneesScreen> self(this);
  const bool accepte = co_await demanderAnneeCourante(nom);
  // Tested before anything else after the wait, because window() and the message need a living
  // screen.
  if (!self) co_return;
  if (!accepte) {
    Avis::erreur(anneesScreen::kEchecAnnee, Avis::kDureeLongueMs, window());
    c.attente(false);
    co_return;
  }
  anneeScolaire::definir(nom);
  Avis::succes(QStringLiteral("Succès : ") + TermesSecteur::anneeScolaire() + QStringLiteral(" définie."),
               Avis::kDureeCourteMs, window());
  try {
    // The bool is not read: an add that finds nothing to add still closes the dialog.
    co_await ecrire();
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    c.attente(false);
    co_return;
  }
  // Both are tested again, since the screen or the dialog may have gone during the write.
  if (self && d.d) d.d->accept();
}
