#include "secteurs/ecole/routes_registre_reseau.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/serveur_http.h"
#include "secteurs/ecole/registre_local_service.h"
#include "succursales/server_api.h"

namespace {
QString captureRR(const RequeteHttp& r, const char* nom) {
  return r.captures.value(QString::fromLatin1(nom));
}

ReponseHttp jsonRR(const QByteArray& corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  r.corps = corps;
  return r;
}

QByteArray tableauRR(const Rows& lignes) {
  EcrivainJson j;
  j.debutTableau();
  for (const Row& l : lignes) {
    j.debutObjet();
    for (auto it = l.constBegin(); it != l.constEnd(); ++it) j.membre(it.key(), it.value());
    j.finObjet();
  }
  j.finTableau();
  return j.texte();
}

ReponseHttp erreurRR(const std::exception& e) {
  qInfo().noquote() << QStringLiteral("Erreur SQLite: ") + texteErreur(e);
  return ReponseHttp::texte(QStringLiteral("Erreur serveur"), 500);
}

std::optional<Row> objetRR(const RequeteHttp& r) {
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object().toVariantMap();
}

// Runs a handler, a database failure answered 500.
template <typename F>
ReponseHttp gardeRR(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return erreurRR(e);
  }
}

ReponseHttp apprenantsRR(const RequeteHttp& r) {
  return gardeRR([&] {
    const Rows l = registreLocal::rechercher(captureRR(r, "idm"), captureRR(r, "idsuc"), captureRR(r, "q"));
    QByteArray corps = QByteArrayLiteral("{\"apprenants\":");
    corps += tableauRR(l);
    corps += '}';
    return jsonRR(corps);
  });
}

ReponseHttp existsApprenantRR(const RequeteHttp& r) {
  return gardeRR([&] {
    return jsonRR(tableauRR(registreLocal::memesNoms(captureRR(r, "nom"), captureRR(r, "postnom"),
                                                     captureRR(r, "prenom"), captureRR(r, "idm"),
                                                     captureRR(r, "idsuc"))));
  });
}

ReponseHttp existsCodeRR(const RequeteHttp& r) {
  return gardeRR([&] {
    return jsonRR(tableauRR(registreLocal::memeCode(captureRR(r, "code"), captureRR(r, "idm"),
                                                    captureRR(r, "idsuc"), captureRR(r, "id"))));
  });
}

ReponseHttp insertApprenantRR(const RequeteHttp& r) {
  const auto objet = objetRR(r);
  if (!objet) return ReponseHttp::texte(QStringLiteral("Corps JSON invalide"), 400);
  return gardeRR([&] {
    const QString code = registreLocal::inserer(*objet);
    return ReponseHttp::texte(QStringLiteral("Apprenant inséré : ") + code);
  });
}

ReponseHttp updateApprenantRR(const RequeteHttp& r) {
  bool ok = false;
  const qint64 id = captureRR(r, "id").toLongLong(&ok);
  if (!ok) return ReponseHttp::texte(QStringLiteral("Identifiant invalide"), 400);
  const auto objet = objetRR(r);
  if (!objet) return ReponseHttp::texte(QStringLiteral("Corps JSON invalide"), 400);
  return gardeRR([&] {
    if (registreLocal::modifier(id, *objet) == 0)
      return ReponseHttp::texte(QStringLiteral("Apprenant introuvable"), 404);
    return ReponseHttp::texte(QStringLiteral("Apprenant modifié"));
  });
}

ReponseHttp ventesRR(const RequeteHttp& r) {
  return gardeRR([&] {
    return jsonRR(
        tableauRR(registreLocal::ventes(captureRR(r, "code"), captureRR(r, "idm"), captureRR(r, "idsuc"))));
  });
}

ReponseHttp insertVenteRR(const RequeteHttp& r) {
  const auto objet = objetRR(r);
  if (!objet) return ReponseHttp::texte(QStringLiteral("Corps JSON invalide"), 400);
  return gardeRR([&] {
    registreLocal::insererVente(*objet, PreferencesStore::instance().texte(QStringLiteral("annee")));
    return ReponseHttp::texte(QStringLiteral("Vente insérée"));
  });
}

ReponseHttp totalPayeRR(const RequeteHttp& r) {
  const auto objet = objetRR(r);
  if (!objet) return ReponseHttp::texte(QStringLiteral("Corps JSON invalide"), 400);
  const auto texte = [&](const char* c) { return objet->value(QString::fromLatin1(c)).toString(); };
  return gardeRR([&] {
    const double total = registreLocal::totalPaye(texte("categorie"), texte("operation"), texte("barcode"),
                                                  texte("idm"), texte("idsuc"));
    EcrivainJson j;
    j.debutObjet().cle(u"totalPaye").reel(total).finObjet();
    return jsonRR(j.texte());
  });
}
}  // namespace

namespace routesRegistreReseau {

void poser(ServeurHttp& s) {
  const auto ui = FilHttp::Interface;
  s.route(QStringLiteral("GET"), QStringLiteral("/apprenants/:idm/:idsuc/:q"), apprenantsRR, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsApprennat/:nom/:postnom/:prenom/:idm/:idsuc"),
          existsApprenantRR, ui);
  s.route(QStringLiteral("POST"), QStringLiteral("/insertApprenant"), insertApprenantRR, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsCode/:code/:idm/:idsuc/:id"), existsCodeRR, ui);
  s.route(QStringLiteral("PUT"), QStringLiteral("/updateApprenant/:id"), updateApprenantRR, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/ventes/:code/:idm/:idsuc"), ventesRR, ui);
  s.route(QStringLiteral("POST"), QStringLiteral("/ventes"), insertVenteRR, ui);
  s.route(QStringLiteral("POST"), QStringLiteral("/totalPaye"), totalPayeRR, ui);
}

void enregistrer() { serverApi::enregistrerRoutes(QStringLiteral("ecole"), &poser); }

}  // namespace routesRegistreReseau
