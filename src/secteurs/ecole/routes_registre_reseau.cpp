#include "secteurs/ecole/routes_registre_reseau.h"

#include <QDebug>

#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/serveur_http.h"
#include "secteurs/ecole/corps_registre_reseau.h"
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

// Runs a handler, a database failure answered 500.
template <typename F>
ReponseHttp gardeRR(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    return erreurRR(e);
  }
}

ReponseHttp occupeRR() { return ReponseHttp::texte(QStringLiteral("Serveur occupé, réessayez"), 503); }

// A read on the server thread with a connection of its own, so that the host's screen never waits
// for a client's search.
template <typename F>
ReponseHttp lectureRR(F&& f) {
  return gardeRR([&] {
    ReponseHttp rep;
    if (!serverApi::lireSurFilServeur([&](Executor& ex) { rep = f(ex); })) return occupeRR();
    return rep;
  });
}

corpsRegistre::Hote hoteRR() {
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc"))};
}

ReponseHttp refusRR(const corpsRegistre::Lecture& l) { return ReponseHttp::texte(l.refus, l.statut); }

ReponseHttp apprenantsRR(const RequeteHttp& r) {
  return lectureRR([&](Executor& ex) {
    const Rows l =
        registreLocal::rechercher(ex, captureRR(r, "idm"), captureRR(r, "idsuc"), captureRR(r, "q"));
    QByteArray corps = QByteArrayLiteral("{\"apprenants\":");
    corps += tableauRR(l);
    corps += '}';
    return jsonRR(corps);
  });
}

ReponseHttp existsApprenantRR(const RequeteHttp& r) {
  return lectureRR([&](Executor& ex) {
    return jsonRR(tableauRR(registreLocal::memesNoms(ex, captureRR(r, "nom"), captureRR(r, "postnom"),
                                                     captureRR(r, "prenom"), captureRR(r, "idm"),
                                                     captureRR(r, "idsuc"))));
  });
}

ReponseHttp existsCodeRR(const RequeteHttp& r) {
  return lectureRR([&](Executor& ex) {
    return jsonRR(tableauRR(registreLocal::memeCode(ex, captureRR(r, "code"), captureRR(r, "idm"),
                                                    captureRR(r, "idsuc"), captureRR(r, "id"))));
  });
}

ReponseHttp insertApprenantRR(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireApprenant(r.corps, hoteRR());
  if (!l.ok()) return refusRR(l);
  return gardeRR([&] {
    const QString code = registreLocal::inserer(l.ligne);
    return ReponseHttp::texte(QStringLiteral("Apprenant inséré : ") + code);
  });
}

ReponseHttp updateApprenantRR(const RequeteHttp& r) {
  bool ok = false;
  const qint64 id = captureRR(r, "id").toLongLong(&ok);
  if (!ok) return ReponseHttp::texte(QStringLiteral("Identifiant invalide"), 400);
  const corpsRegistre::Hote hote = hoteRR();
  const corpsRegistre::Lecture l = corpsRegistre::lireApprenant(r.corps, hote);
  if (!l.ok()) return refusRR(l);
  return gardeRR([&] {
    if (registreLocal::modifierChez(id, l.ligne, hote.idm, hote.idSuc) == 0)
      return ReponseHttp::texte(QStringLiteral("Apprenant introuvable"), 404);
    return ReponseHttp::texte(QStringLiteral("Apprenant modifié"));
  });
}

ReponseHttp ventesRR(const RequeteHttp& r) {
  return lectureRR([&](Executor& ex) {
    return jsonRR(tableauRR(
        registreLocal::ventes(ex, captureRR(r, "code"), captureRR(r, "idm"), captureRR(r, "idsuc"))));
  });
}

// On the UI thread, as every write of the host: two posts of one payment at once are then one
// after the other, and the second finds the first.
ReponseHttp insertVenteRR(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireVente(r.corps, hoteRR());
  if (!l.ok()) return refusRR(l);
  return gardeRR([&] {
    if (!registreLocal::insererVente(l.ligne, PreferencesStore::instance().texte(QStringLiteral("annee"))))
      return ReponseHttp::texte(QStringLiteral("Vente déjà enregistrée"));
    return ReponseHttp::texte(QStringLiteral("Vente insérée"));
  });
}

ReponseHttp totalPayeRR(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireTotalPaye(r.corps, hoteRR());
  if (!l.ok()) return refusRR(l);
  const auto texte = [&](const char* c) { return l.ligne.value(QString::fromLatin1(c)).toString(); };
  return lectureRR([&](Executor& ex) {
    const double total = registreLocal::totalPaye(ex, texte("categorie"), texte("operation"),
                                                  texte("barcode"), texte("idm"), texte("idsuc"));
    EcrivainJson j;
    j.debutObjet().cle(u"totalPaye").reel(total).finObjet();
    return jsonRR(j.texte());
  });
}
}  // namespace

namespace routesRegistreReseau {

// The reads on the server's threads, the writes on the UI thread.
void poser(ServeurHttp& s) {
  const auto ui = FilHttp::Interface;
  s.route(QStringLiteral("GET"), QStringLiteral("/apprenants/:idm/:idsuc/:q"), apprenantsRR);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsApprennat/:nom/:postnom/:prenom/:idm/:idsuc"),
          existsApprenantRR);
  s.route(QStringLiteral("POST"), QStringLiteral("/insertApprenant"), insertApprenantRR, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsCode/:code/:idm/:idsuc/:id"), existsCodeRR);
  s.route(QStringLiteral("PUT"), QStringLiteral("/updateApprenant/:id"), updateApprenantRR, ui);
  s.route(QStringLiteral("GET"), QStringLiteral("/ventes/:code/:idm/:idsuc"), ventesRR);
  s.route(QStringLiteral("POST"), QStringLiteral("/ventes"), insertVenteRR, ui);
  s.route(QStringLiteral("POST"), QStringLiteral("/totalPaye"), totalPayeRR);
}

void enregistrer() { serverApi::enregistrerRoutes(QStringLiteral("ecole"), &poser); }

}  // namespace routesRegistreReseau
