#include "secteurs/ecole/routes_registre_reseau.h"

#include <QDebug>
#include <optional>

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

// A write on the server thread through the post's one writing connection: the writes of every client
// take turns there, so two posts of one payment at once are one after the other and the second finds
// the first, while the host's screen goes on.
template <typename F>
ReponseHttp ecritureRR(F&& f) {
  return gardeRR([&] {
    ReponseHttp rep;
    if (!serverApi::ecrireSurFilServeur([&](Executor& ex) { return f(ex, rep); })) return occupeRR();
    return rep;
  });
}

corpsRegistre::Hote hoteRR() {
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc"))};
}

ReponseHttp refusRR(const corpsRegistre::Lecture& l) { return ReponseHttp::texte(l.refus, l.statut); }

// The firm and branch a read names are the host's own: a client never reads another's rows.
std::optional<ReponseHttp> refusCheminRR(const RequeteHttp& r, const corpsRegistre::Hote& hote) {
  const corpsRegistre::Lecture l = corpsRegistre::lireChez(captureRR(r, "idm"), captureRR(r, "idsuc"), hote);
  if (l.ok()) return std::nullopt;
  return refusRR(l);
}

ReponseHttp apprenantsRR(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = hoteRR();
  if (auto refus = refusCheminRR(r, hote)) return *refus;
  return lectureRR([&](Executor& ex) {
    const Rows l = registreLocal::rechercher(ex, hote.idm, hote.idSuc, captureRR(r, "q"));
    QByteArray corps = QByteArrayLiteral("{\"apprenants\":");
    corps += tableauRR(l);
    corps += '}';
    return jsonRR(corps);
  });
}

ReponseHttp existsApprenantRR(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = hoteRR();
  if (auto refus = refusCheminRR(r, hote)) return *refus;
  return lectureRR([&](Executor& ex) {
    return jsonRR(tableauRR(registreLocal::memesNoms(ex, captureRR(r, "nom"), captureRR(r, "postnom"),
                                                     captureRR(r, "prenom"), hote.idm, hote.idSuc)));
  });
}

ReponseHttp existsCodeRR(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = hoteRR();
  if (auto refus = refusCheminRR(r, hote)) return *refus;
  return lectureRR([&](Executor& ex) {
    return jsonRR(tableauRR(
        registreLocal::memeCode(ex, captureRR(r, "code"), hote.idm, hote.idSuc, captureRR(r, "id"))));
  });
}

ReponseHttp insertApprenantRR(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireApprenant(r.corps, hoteRR());
  if (!l.ok()) return refusRR(l);
  return ecritureRR([&](Executor& ex, ReponseHttp& rep) {
    rep = ReponseHttp::texte(QStringLiteral("Apprenant inséré : ") + registreLocal::inserer(ex, l.ligne));
    return QStringList{QStringLiteral("apprenants")};
  });
}

ReponseHttp updateApprenantRR(const RequeteHttp& r) {
  bool ok = false;
  const qint64 id = captureRR(r, "id").toLongLong(&ok);
  if (!ok) return ReponseHttp::texte(QStringLiteral("Identifiant invalide"), 400);
  const corpsRegistre::Hote hote = hoteRR();
  const corpsRegistre::Lecture l = corpsRegistre::lireApprenant(r.corps, hote);
  if (!l.ok()) return refusRR(l);
  return ecritureRR([&](Executor& ex, ReponseHttp& rep) {
    if (registreLocal::modifierChez(ex, id, l.ligne, hote.idm, hote.idSuc) > 0) {
      rep = ReponseHttp::texte(QStringLiteral("Apprenant modifié"));
      return QStringList{QStringLiteral("apprenants")};
    }
    // The row held for another firm or branch is refused as such, not as missing.
    const bool ailleurs =
        !ex.rawQuery(QStringLiteral("SELECT 1 FROM apprenants WHERE id = ? LIMIT 1"), {id}).isEmpty();
    rep = ailleurs ? refusRR(corpsRegistre::etrangere())
                   : ReponseHttp::texte(QStringLiteral("Apprenant introuvable"), 404);
    return QStringList{};
  });
}

ReponseHttp ventesRR(const RequeteHttp& r) {
  const corpsRegistre::Hote hote = hoteRR();
  if (auto refus = refusCheminRR(r, hote)) return *refus;
  return lectureRR([&](Executor& ex) {
    return jsonRR(tableauRR(registreLocal::ventes(ex, captureRR(r, "code"), hote.idm, hote.idSuc)));
  });
}

ReponseHttp insertVenteRR(const RequeteHttp& r) {
  const corpsRegistre::Lecture l = corpsRegistre::lireVente(r.corps, hoteRR());
  if (!l.ok()) return refusRR(l);
  const QString annee = PreferencesStore::instance().texte(QStringLiteral("annee"));
  return ecritureRR([&](Executor& ex, ReponseHttp& rep) {
    if (!registreLocal::ecrirePaiement(ex, l.ligne, annee)) {
      rep = ReponseHttp::texte(QStringLiteral("Vente déjà enregistrée"));
      return QStringList{};
    }
    rep = ReponseHttp::texte(QStringLiteral("Vente insérée"));
    return registreLocal::tablesPaiement();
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

// Every route on the server's threads: the reads on connections of their own, the writes on the
// one writing connection.
void poser(ServeurHttp& s) {
  s.route(QStringLiteral("GET"), QStringLiteral("/apprenants/:idm/:idsuc/:q"), apprenantsRR);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsApprennat/:nom/:postnom/:prenom/:idm/:idsuc"),
          existsApprenantRR);
  s.route(QStringLiteral("POST"), QStringLiteral("/insertApprenant"), insertApprenantRR);
  s.route(QStringLiteral("GET"), QStringLiteral("/existsCode/:code/:idm/:idsuc/:id"), existsCodeRR);
  s.route(QStringLiteral("PUT"), QStringLiteral("/updateApprenant/:id"), updateApprenantRR);
  s.route(QStringLiteral("GET"), QStringLiteral("/ventes/:code/:idm/:idsuc"), ventesRR);
  s.route(QStringLiteral("POST"), QStringLiteral("/ventes"), insertVenteRR);
  s.route(QStringLiteral("POST"), QStringLiteral("/totalPaye"), totalPayeRR);
}

void enregistrer() { serverApi::enregistrerRoutes(QStringLiteral("ecole"), &poser); }

}  // namespace routesRegistreReseau
