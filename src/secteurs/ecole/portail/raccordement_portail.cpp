/*
 * Registers the pages of the parents' portal by name, each with a factory that builds its screen
 * from a map of arguments. Page names and argument keys are plain strings that the compiler cannot
 * check, so a name or key changed here must change wherever the page is opened.
 */
#include <QJsonObject>

#include "secteurs/ecole/portail/communiques_ecole_screen.h"
#include "secteurs/ecole/portail/parent_apprenants_screen.h"
#include "secteurs/ecole/portail/parent_communiques_screen.h"
#include "secteurs/ecole/portail/parent_dashboard.h"
#include "secteurs/ecole/portail/parent_enfant_screen.h"
#include "secteurs/ecole/portail/parent_parcours_screen.h"
#include "secteurs/ecole/portail/parent_profil_screen.h"
#include "secteurs/ecole/portail/parent_recus_screen.h"
#include "secteurs/ecole/portail/parent_tab_view.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "ui/navigateur.h"

void raccorderPortailParents() {
  // A missing key gives an invalid QVariant, whose text is "": the screen then receives an empty
  // string and no error is raised. The lambda captures nothing, so the copies kept in the
  // factories refer to no local of this function.
  auto texte = [](const QVariantMap& a, const char* cle) {
    return a.value(QString::fromLatin1(cle)).toString();
  };
  // Each call makes a new screen without a parent, which the caller of the factory has to take
  // over.
  Pages::enregistrer(QStringLiteral("_ParentTabView"), [](const QVariantMap&) { return new ParentTabView; });
  Pages::enregistrer(QStringLiteral("ParentApprenantsScreen"), [texte](const QVariantMap& a) {
    return new ParentApprenantsScreen(texte(a, "telephone"), texte(a, "email"));
  });
  Pages::enregistrer(QStringLiteral("ParentDashboard"),
                     [texte](const QVariantMap& a) { return new ParentDashboard(texte(a, "telephone")); });
  Pages::enregistrer(QStringLiteral("ParentProfilScreen"),
                     [texte](const QVariantMap& a) { return new ParentProfilScreen(texte(a, "telephone")); });
  Pages::enregistrer(QStringLiteral("ParentCommuniquesScreen"), [texte](const QVariantMap& a) {
    return new ParentCommuniquesScreen(texte(a, "telephone"), texte(a, "idm"), texte(a, "ecole"));
  });
  // `enfant` travels as a QVariantMap and becomes a JSON object again here; a missing one gives an
  // empty object.
  Pages::enregistrer(QStringLiteral("ParentEnfantScreen"), [texte](const QVariantMap& a) {
    return new ParentEnfantScreen(texte(a, "telephone"), texte(a, "idm"), texte(a, "ecole"),
                                  QJsonObject::fromVariantMap(a.value(QStringLiteral("enfant")).toMap()));
  });
  // This screen takes no `ecole`, unlike the two others that receive `enfant`.
  Pages::enregistrer(QStringLiteral("ParentRecusScreen"), [texte](const QVariantMap& a) {
    return new ParentRecusScreen(texte(a, "telephone"), texte(a, "idm"),
                                 QJsonObject::fromVariantMap(a.value(QStringLiteral("enfant")).toMap()));
  });
  Pages::enregistrer(QStringLiteral("ParentParcoursScreen"), [texte](const QVariantMap& a) {
    return new ParentParcoursScreen(texte(a, "telephone"), texte(a, "idm"), texte(a, "ecole"),
                                    QJsonObject::fromVariantMap(a.value(QStringLiteral("enfant")).toMap()));
  });
  Pages::enregistrer(QStringLiteral("CommuniquesEcoleScreen"),
                     [](const QVariantMap&) { return new CommuniquesEcoleScreen; });
}
