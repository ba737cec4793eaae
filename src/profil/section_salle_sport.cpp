/*
 * Builds one card per check-in model, each with a radio button, and keeps the lit button equal to
 * the stored choice. A click goes to choisir, which writes the preference first and the shared
 * settings second, then afficher redraws the buttons from those shared settings. The click itself
 * therefore decides nothing: after a failed write the earlier choice lights up again.
 */
#include "profil/section_salle_sport.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "profil/elements_reglage.h"
#include "profil/reglages_profil.h"
#include "ui/disposition.h"
#include "ui/police.h"

namespace {
struct ModeleSalle {
  const char* valeur;
  const char* titre;
  const char* explication;
};
// The codes are plain ASCII and are stored as they stand, while the titles and explanations hold
// accents and must be read as UTF-8.
constexpr ModeleSalle kModelesSalle[] = {
    {"A", "A — QR de l'abonné scanné à l'accueil",
     "Chaque abonné a son QR personnel. Un poste à l'accueil le scanne avec l'application. Présence physique "
     "garantie."},
    {"B", "B — QR de la salle scanné par l'abonné",
     "Une affiche QR à l'entrée. L'abonné scanne avec son propre smartphone, ouvre la page web de la salle "
     "et "
     "s'identifie. Aucun matériel requis."},
    {"C", "C — QR tournant (anti-fraude)",
     "Le QR affiché à l'accueil change toutes les 30–60 s. L'abonné scanne avec son tél ; la présence n'est "
     "validée que si le jeton est encore frais. Garantit la présence réelle."}};
const QString kCleModeleSalle = QStringLiteral("gym_checkin_model");
}  // namespace

SectionSalleSport::SectionSalleSport(ReglagesProfil& reglages, QWidget* parent)
    : QWidget(parent), _r(reglages) {
  auto* l = disposition::colonne(this, {}, 8);
  auto* titre = new QLabel(QStringLiteral("Modèle de prélèvement de présence des abonnés"), this);
  police::gras(titre);
  l->addWidget(titre);
  l->addWidget(
      elementsReglage::aide(this, QStringLiteral("Choisissez comment l'abonné enregistre sa venue à la "
                                                 "salle. Un seul modèle est actif à la fois.")));
  // An exclusive group refuses to uncheck its lit button. With nothing chosen yet, a click on B
  // whose write fails could then not be cleared by afficher.
  auto* groupe = new QButtonGroup(this);
  groupe->setExclusive(false);  // the choice moves only once its key is written
  for (const ModeleSalle& m : kModelesSalle) {
    QVBoxLayout* lc = nullptr;
    QWidget* c = elementsReglage::carte(this, &lc);
    lc->setSpacing(4);
    auto* r = new QRadioButton(QString::fromUtf8(m.titre), c);
    const QString valeur = QLatin1String(m.valeur);
    r->setObjectName(QStringLiteral("modeleSalle_") + valeur);
    police::gras(r);
    groupe->addButton(r);
    lc->addWidget(r);
    auto* ex = elementsReglage::aide(c, QString::fromUtf8(m.explication));
    ex->setContentsMargins(26, 0, 0, 0);
    lc->addWidget(ex);
    l->addWidget(c);
    _choix.insert(valeur, r);
    // clicked fires for the user's action and not for setChecked, so afficher cannot call choisir
    // again.
    connect(r, &QRadioButton::clicked, this, [this, valeur] { choisir(valeur); });
  }
  afficher();
}

void SectionSalleSport::choisir(const QString& modele) {
  try {
    PreferencesStore::instance().setString(kCleModeleSalle, modele);
    _r.textes.insert(kCleModeleSalle, modele);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Modèle de la salle non enregistré : ") + texteErreur(e);
  }
  afficher();
}

void SectionSalleSport::afficher() {
  const QString courant = _r.texte(kCleModeleSalle);
  // Clicking the lit button turns it off first, and this loop lights it again. A value that
  // matches no code leaves the buttons unlit.
  for (auto it = _choix.cbegin(); it != _choix.cend(); ++it) it.value()->setChecked(it.key() == courant);
}
