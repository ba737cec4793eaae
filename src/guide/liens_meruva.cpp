#include "guide/liens_meruva.h"

#include <QDesktopServices>
#include <QUrlQuery>

#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace {
std::function<void(const QUrl&)>& ouvertureLiens() {
  static std::function<void(const QUrl&)> o;
  return o;
}

QUrl adresseLien(const char* cle, const char* cheminDefaut) {
  const QString reglage =
      PreferencesStore::instance().getString(QString::fromLatin1(cle)).value_or(QString());
  return reglage.trimmed().isEmpty() ? ServeurClient::url(QString::fromLatin1(cheminDefaut))
                                     : QUrl(reglage.trimmed());
}

void ouvrirLien(const QUrl& url) {
  if (!url.isValid()) return;
  if (ouvertureLiens())
    ouvertureLiens()(url);
  else
    QDesktopServices::openUrl(url);
}
}  // namespace

namespace LiensMeruva {

QUrl adresseBoutique() { return adresseLien("lien_boutique", "/meruva/boutique/"); }
QUrl adresseDemande() { return adresseLien("lien_assistance", "/meruva/assistance/"); }
QUrl adresseEquipe() { return adresseLien("lien_equipe", "/meruva/equipe/"); }
QUrl adresseManuel(const QString& secteur) {
  QUrl u = adresseLien("lien_guide", "/meruva/guide/");
  QUrlQuery q(u);
  q.addQueryItem(QStringLiteral("secteur"), secteur);
  u.setQuery(q);
  return u;
}

void ouvrir(QWidget*) { ouvrirLien(adresseBoutique()); }
void ouvrirDemande(QWidget*) { ouvrirLien(adresseDemande()); }
void ouvrirEquipe(QWidget*) { ouvrirLien(adresseEquipe()); }
void ouvrirManuel(QWidget*, const QString& secteur) { ouvrirLien(adresseManuel(secteur)); }

void setOuverture(std::function<void(const QUrl&)> ouverture) { ouvertureLiens() = std::move(ouverture); }

}  // namespace LiensMeruva
