/*
 * Keeps one process-wide list of named sector readers and runs those that accept a sector to
 * complete an invoice's context. Registering and removing go by name; reading walks the list in
 * registration order. Two helpers, for a query's first row and the working currency, serve the
 * invoice loading too.
 */
#include "recus/contexte_secteurs.h"

#include <QList>

#include "core/database_service.h"
#include "core/preferences_store.h"

namespace {
struct LecteurSecteur {
  QString nom;
  contexteSecteurs::Concerne concerne;
  contexteSecteurs::Lecteur lecteur;
};

QList<LecteurSecteur>& lecteursContexteSecteurs() {
  // Built on first use, so a registration made while another unit's statics are initialised still
  // finds the list constructed.
  static QList<LecteurSecteur> l;
  return l;
}
}  // namespace

namespace contexteSecteurs {
void enregistrer(const QString& nom, Concerne concerne, Lecteur lecteur) {
  for (LecteurSecteur& l : lecteursContexteSecteurs())
    if (l.nom == nom) {
      l.concerne = std::move(concerne);
      l.lecteur = std::move(lecteur);
      return;
    }
  lecteursContexteSecteurs().append({nom, std::move(concerne), std::move(lecteur)});
}

void retirer(const QString& nom) {
  lecteursContexteSecteurs().removeIf([&](const LecteurSecteur& l) { return l.nom == nom; });
}

std::optional<FraisPaye> lire(const QString& secteur, DonneesFacture& c, const QString& facture,
                              const QString& idm, const QString& idSuc) {
  std::optional<FraisPaye> frais;
  for (const LecteurSecteur& l : lecteursContexteSecteurs()) {
    if (!l.concerne(secteur)) continue;
    const std::optional<FraisPaye> f = l.lecteur(c, facture, idm, idSuc);
    // Keeps the first fee but goes on looping, so later matching readers still fill their own
    // fields of c.
    if (!frais) frais = f;
  }
  return frais;
}

Row premiereLigne(const QString& sql, const QVariantList& args) {
  const Rows r = DatabaseService::instance().rawQuery(sql, args);
  return r.isEmpty() ? Row{} : r.first();
}

QString deviseTravail() {
  const QString d = PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed().toUpper();
  return d.isEmpty() ? QStringLiteral("FC") : d;
}
}  // namespace contexteSecteurs
