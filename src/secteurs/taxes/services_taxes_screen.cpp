/*
 * Supplies the parts of the register screen that are particular to tax services: the card's texts,
 * the form, the name check and the save. remplirFormulaire runs first and leaves the name field in
 * _nom, which verifier and enregistrer read afterwards. The button's click passes the sheet and
 * the optional iu to sauver; an empty iu stands for an add. The save itself is left to
 * taxesDonnees, which chooses between the endpoint and the local table.
 */
#include "secteurs/taxes/services_taxes_screen.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/taches.h"

ServicesTaxesScreen::ServicesTaxesScreen(QWidget* parent)
    : RegistreTaxesScreen(
          {&taxesDonnees::kServices, QStringLiteral("Services de taxes"),
           QStringLiteral("Rechercher un service..."), QStringLiteral("Aucun service"),
           QStringLiteral("Erreur chargement: "), QStringLiteral("Supprimer ce service de taxe ?"),
           QStringLiteral("Service supprimé")},
          parent) {
  setObjectName(QStringLiteral("ServicesTaxesScreen"));
}

QString ServicesTaxesScreen::titreCarte(const Row& l) const {
  return l.value(QStringLiteral("nom_service")).toString();
}

QStringList ServicesTaxesScreen::detailsCarte(const Row& l) const {
  return {l.value(QStringLiteral("iu")).toString()};
}

void ServicesTaxesScreen::remplirFormulaire(QVBoxLayout* corps, QDialog* feuille,
                                            const std::optional<Row>& ligne) {
  auto* titre =
      new QLabel(ligne ? QStringLiteral("Modifier le service") : QStringLiteral("Ajouter un service"));
  titre->setProperty("role", "titre");
  corps->addWidget(titre);
  _nom = feuillesClients::champ(corps->parentWidget(), corps, QStringLiteral("Nom du service de taxe"),
                                QStringLiteral("nom"));
  // An edit starts from the stored name; an add leaves the field as champ made it.
  if (ligne) _nom->setText(ligne->value(QStringLiteral("nom_service")).toString());
  corps->addWidget(_nom);
  auto* bouton = new QPushButton(ligne ? QStringLiteral("Modifier") : QStringLiteral("Enregistrer"));
  bouton->setObjectName(QStringLiteral("enregistrer"));
  bouton->setProperty("role", "succes");
  corps->addWidget(bouton);
  // Copied out of the row because the click comes after this method has returned, when the ligne
  // reference may no longer be valid.
  std::optional<QString> iu;
  if (ligne) iu = ligne->value(QStringLiteral("iu")).toString();
  // A QPointer turns null when the dialog is destroyed, where a captured raw pointer would dangle.
  QPointer<QDialog> f(feuille);
  connect(bouton, &QPushButton::clicked, this,
          [this, f, iu] { lancerTache(sauver(f, iu), QStringLiteral("Services taxes")); });
}

QString ServicesTaxesScreen::verifier(bool) const {
  // Trimmed before the test, so a name made of spaces is refused as well.
  return _nom && _nom->text().trimmed().isEmpty() ? QStringLiteral("Nom requis") : QString();
}

QCoro::Task<bool> ServicesTaxesScreen::enregistrer(std::optional<QString> iu) {
  // Named first: GCC mishandles temporaries of a conditional inside co_await.
  const QString nom = _nom ? _nom->text().trimmed() : QString();
  // The name and the context are both held in locals before the wait, so nothing after it reads
  // the form again.
  const ContexteTaxes c = contexte();
  co_await taxesDonnees::enregistrerService(c, iu, nom);
  // Reached only when the save did not throw; a service has no refusal like the taxpayers'
  // duplicate code.
  co_return true;
}

QString ServicesTaxesScreen::enregistre(bool ajout) const {
  return ajout ? QStringLiteral("Service ajouté") : QStringLiteral("Service modifié");
}
