/*
 * Lets a device take one of two roles, server or client, and builds three small tool panels
 * besides. A role change goes through the preference store first and the shared settings next, and
 * ends in afficher, which sets both checkboxes and the visibility of the server block from the
 * shared settings. The panels keep no state here: each wraps one widget in a column.
 */
#include "profil/section_serveur_local.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "profil/elements_reglage.h"
#include "profil/interrupteur_appareil.h"
#include "profil/reglages_profil.h"
#include "profil/tuile_reglage.h"
#include "succursales/mise_a_jour_section.h"
#include "succursales/server_manager.h"

namespace {
const QString kCleServeurLocal = QStringLiteral("reseau_local_serveur");
const QString kCleClientLocal = QStringLiteral("reseau_local");

// Returns the new panel and hands its column back through l, so the caller can fill it.
QWidget* colonneOutils(QWidget* parent, QVBoxLayout** l) {
  auto* w = new QWidget(parent);
  *l = interrupteurAppareil::colonne(w);
  return w;
}
}  // namespace

// afficher comes last because it uses all three widget pointers, which have no value until this
// constructor sets them.
SectionServeurLocal::SectionServeurLocal(ReglagesProfil& reglages, QWidget* parent)
    : QWidget(parent), _r(reglages) {
  QVBoxLayout* l = interrupteurAppareil::colonne(this);
  _serveur = elementsReglage::ligneInterrupteur(
      this, l, QStringLiteral("interrupteur_reseau_local_serveur"),
      QStringLiteral("Désigner cet appareil comme étant serveur local "), {}, _r.oui(kCleServeurLocal));
  connect(_serveur, &QCheckBox::clicked, this, &SectionServeurLocal::basculerServeur);
  _blocServeur = new QWidget(this);
  auto* lb = interrupteurAppareil::colonne(_blocServeur);
  _client = elementsReglage::ligneInterrupteur(_blocServeur, lb, QStringLiteral("interrupteur_reseau_local"),
                                               QStringLiteral("Dépendre de serveur local pour le stock?"), {},
                                               _r.oui(kCleClientLocal));
  connect(_client, &QCheckBox::clicked, this, &SectionServeurLocal::basculerClient);
  lb->addSpacing(20);
  lb->addWidget(new ServerManager(_blocServeur));
  l->addWidget(_blocServeur);
  afficher();
}

// When ecrire reports failure the settings stay as they were, and afficher puts back the box the
// user has just clicked. With the client role on, switching the server on leaves server true and
// client false in the settings.
void SectionServeurLocal::basculerServeur(bool on) {
  if (!interrupteurAppareil::ecrire(kCleServeurLocal, on)) {
    afficher();
    return;
  }
  _r.interrupteurs.insert(kCleServeurLocal, on);
  if (on) {
    // Serving and depending on a server exclude each other.
    interrupteurAppareil::ecrire(kCleClientLocal, false);
    _r.interrupteurs.insert(kCleClientLocal, false);
  }
  afficher();
}

// Mirror of basculerServeur: turning the client on clears the server role, while turning it off
// leaves the server role as it is.
void SectionServeurLocal::basculerClient(bool on) {
  if (!interrupteurAppareil::ecrire(kCleClientLocal, on)) {
    afficher();
    return;
  }
  _r.interrupteurs.insert(kCleClientLocal, on);
  if (on) {
    interrupteurAppareil::ecrire(kCleServeurLocal, false);
    _r.interrupteurs.insert(kCleServeurLocal, false);
  }
  afficher();
}

// The checkboxes listen to clicked, which setChecked does not emit, so this redraw writes no
// preference. The block's visibility reads _serveur and must follow its update.
void SectionServeurLocal::afficher() {
  _serveur->setChecked(_r.oui(kCleServeurLocal));
  _client->setChecked(_r.oui(kCleClientLocal));
  _blocServeur->setVisible(_serveur->isChecked());
}

namespace sectionsOutils {

QWidget* miseAJour(QWidget* parent) {
  QVBoxLayout* l = nullptr;
  QWidget* w = colonneOutils(parent, &l);
  l->addSpacing(10);
  l->addWidget(new MiseAJourSection(w));
  return w;
}

QWidget* imprimantes(QWidget* parent) {
  QVBoxLayout* l = nullptr;
  QWidget* w = colonneOutils(parent, &l);
  l->addWidget(tuileReglage::carte(
      w, QStringLiteral("entreeImprimantes"), QStringLiteral("🖨"), QStringLiteral("BrivexPrinter"),
      QStringLiteral(
          "Tickets, factures A4, étiquettes : ajouter, tester et choisir l'imprimante de ce poste"),
      QStringLiteral("PrinterServicesScreen")));
  return w;
}

QWidget* outils(QWidget* parent) {
  QVBoxLayout* l = nullptr;
  QWidget* w = colonneOutils(parent, &l);
  l->addWidget(tuileReglage::carte(
      w, QStringLiteral("entreeOutilsCodes"), QStringLiteral("▣"), QStringLiteral("BrivexBareCode"),
      QStringLiteral("Créer des codes-barres et des QR pour vos produits, puis imprimer leurs étiquettes"),
      QStringLiteral("BrivexBareCodeScreen")));
  return w;
}

}  // namespace sectionsOutils
