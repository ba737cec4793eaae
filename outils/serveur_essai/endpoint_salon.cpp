/*
 * Serves the hairdresser and service lists of a salon from one table of settings, so both lists
 * share the same two handlers. enregistrerSalon binds a send path and a fetch path for each entry
 * of kListesSalonEssai. A send goes through lignes_poussees_essai into the server's base, and a
 * fetch reads the rows back from there. The salon_essai functions work beside that flow: one
 * searches the recorded requests, the other replaces the fetch answer with a fixed body.
 */
#include "serveur_essai/endpoint_salon.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
struct ListeSalonEssai {
  const char* liste;  // rows field, both ways
  const char* table;
  const char* envoi;
  const char* recuperation;
  const char* champSuc;  // branch field of the recuperer
};
// A new entry here is enough to get both paths registered and to be known to dernierEnvoi and
// repondre. The list name and the table name may differ, as with services and services_salon.
constexpr ListeSalonEssai kListesSalonEssai[] = {
    {"coiffeurs", "coiffeurs", "sync_coiffeurs.php", "recuperer_coiffeurs.php", "idsuc"},
    {"services", "services_salon", "sync_services_salon.php", "recuperer_services_salon.php", "id_suc"},
};

QJsonObject reponseSalonEssai(bool succes, const QString& message) {
  return QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                     {QStringLiteral("message"), message}};
}

ReponseHttp recevoirSalonEssai(ServeurEssai& serveur, const ListeSalonEssai& l, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QString::fromLatin1(l.liste)).toUtf8());
  // Malformed text and a lone JSON object both stop here, before the base is touched. An empty
  // array passes on.
  if (!doc.isArray()) return ReponseHttp::json(reponseSalonEssai(false, QStringLiteral("Donnees invalides")));
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, QString::fromLatin1(l.table),
                                                       r.valeur(QStringLiteral("idm")),
                                                       r.valeur(QStringLiteral("id_suc")), doc.array());
  });
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return ReponseHttp::json(reponseSalonEssai(false, refus));
  // The count is of the rows posted, rejected ones included: 3 rows with 1 rejected, when the send
  // as a whole is not refused, still reads "3 lignes recues".
  QJsonObject reponse = reponseSalonEssai(true, QStringLiteral("%1 lignes recues").arg(doc.array().size()));
  reponse.insert(QStringLiteral("rejected"), rejetees);
  return ReponseHttp::json(reponse);
}

ReponseHttp rendreSalonEssai(ServeurEssai& serveur, const ListeSalonEssai& l, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return ReponseHttp::json(reponseSalonEssai(false, QStringLiteral("idm manquant")));
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                  {QString::fromLatin1(l.liste), serveur.avecBase([&](ConnexionSqlite& b) {
                     // The branch is read under champSuc because the two fetches name it
                     // differently, while a send posts id_suc for both lists.
                     return lignes_poussees_essai::lignesDeLaSuccursale(
                         b, QString::fromLatin1(l.table), idm, r.valeur(QString::fromLatin1(l.champSuc)));
                   })}});
}

const ListeSalonEssai* listeSalonEssai(const QString& liste) {
  for (const ListeSalonEssai& l : kListesSalonEssai)
    if (liste == QLatin1String(l.liste)) return &l;
  return nullptr;
}
}  // namespace

void enregistrerSalon(ServeurEssai& serveur) {
  for (const ListeSalonEssai& l : kListesSalonEssai) {
    // The entry is copied into the handler but the server is held by reference, so the server must
    // outlive its handlers.
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(l.envoi),
                     [&serveur, l](const RequeteHttp& r) { return recevoirSalonEssai(serveur, l, r); });
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(l.recuperation),
                     [&serveur, l](const RequeteHttp& r) { return rendreSalonEssai(serveur, l, r); });
  }
}

namespace salon_essai {
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& liste, const QString& idm,
                                    const QString& idSuc) {
  const ListeSalonEssai* l = listeSalonEssai(liste);
  if (!l) return std::nullopt;
  const QList<RequeteHttp> recues =
      serveur.requetesRecues(QStringLiteral("/meruva/mob/") + QString::fromLatin1(l->envoi));
  // Walks from the newest request back, so the first match is the latest send. How that send was
  // answered plays no part.
  for (auto it = recues.crbegin(); it != recues.crend(); ++it)
    if (it->valeur(QStringLiteral("idm")) == idm && it->valeur(QStringLiteral("id_suc")) == idSuc)
      return it->valeur(liste);
  return std::nullopt;
}

void repondre(ServeurEssai& serveur, const QString& liste, const QJsonArray& lignes) {
  const ListeSalonEssai* l = listeSalonEssai(liste);
  // An unknown list name changes nothing and gives the caller no sign of it.
  if (!l) return;
  ComportementEssai c;
  c.statut = 200;
  c.typeContenu = QByteArrayLiteral("application/json");
  c.corps = QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {liste, lignes}})
                .toJson(QJsonDocument::Compact);
  serveur.setComportement(QStringLiteral("/meruva/mob/") + QString::fromLatin1(l->recuperation), c);
}
}  // namespace salon_essai
