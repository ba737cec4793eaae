/*
 * Serves a GET with the guide content and any other method with the action named in a JSON body,
 * both through guidePublicEssai, which enregistrerGuidePublic binds to a single path. The content,
 * answer and support replies look up their mode in the guide_modes table on every request, so a
 * test changes them by having modeGuideEssai write a row. Lesson events and numbered support
 * requests leave rows in guide_evenements and guide_support. enregistrerGuidePublic has to run
 * first, as it creates the three tables the rest reads and writes.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoint_guide_public.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The maker's help server, standing in at /guidePublic: started as a second instance of this program
// on a port of its own, it serves the guide content, takes lesson events, answers questions, reads
// recorded questions and files support requests.
namespace {

// Used both to bind the endpoint and to script its delay: the two must name the same path, or the
// delay would never meet these requests.
const QString kCheminGuideEssai = QStringLiteral("/guidePublic");

// The default stands in only for a missing row. A stored mode that the caller does not recognise
// comes back as it is, and the callers then give their ordinary answer. requete is the primary
// key, so there is at most one row to read.
QString modeGuide(ServeurEssai& s, const QString& requete, const QString& defaut) {
  return s.avecBase([&](ConnexionSqlite& b) {
    const Rows r = b.rawQuery(QStringLiteral("SELECT mode FROM guide_modes WHERE requete = ?"), {requete});
    return r.isEmpty() ? defaut : r.first().value(QStringLiteral("mode")).toString();
  });
}

// The id and the category are JSON values rather than strings so that the fixture can mix both
// kinds: lesson 12 and category 5 are numbers, "l2" and "c2" are text. An empty typeMedia leaves
// the "media" key out altogether.
QJsonObject leconGuideEssai(const QJsonValue& id, const QString& titre, const QJsonValue& categorie,
                            const QString& typeMedia, const QString& adresse) {
  QJsonObject l{{"id", id}, {"titre", titre}, {"categorieId", categorie}};
  if (!typeMedia.isEmpty()) {
    static const QHash<QString, QString> kFichiers{
        {"video", "ticket.mp4"}, {"audio", "caisse.mp3"}, {"pdf", "rapports.pdf"}, {"image", "logo.png"}};
    // "video" gives the address followed by "/medias/ticket.mp4". A type missing from kFichiers
    // would give an address that stops at the last slash.
    l.insert("media",
             QJsonObject{{"type", typeMedia}, {"url", adresse + "/medias/" + kFichiers.value(typeMedia)}});
  }
  return l;
}

// Built anew for each request because the caller's address goes into the media links. The lessons
// differ on purpose in which keys they carry, so a reader of this content has to cope with absent
// keys as well as present ones.
QByteArray contenuGuideEssai(const QString& adresse) {
  QJsonArray lecons;
  QJsonObject ticket = leconGuideEssai(12, "Imprimer un ticket de caisse", "c2", "video", adresse);
  ticket.insert("description", "Réimprimer le ticket d'une vente déjà encaissée.");
  ticket.insert("questions", QJsonArray{"Comment réimprimer un reçu ?", "imprimer un ticket"});
  ticket.insert("motsCles", QJsonArray{"impression", "ticket"});
  // The chapters hold a fractional start (42.6) and a bare string among the objects, so an entry
  // cannot be taken for an object without looking.
  ticket.insert("chapitres", QJsonArray{QJsonObject{{"t", 0}, {"titre", "Choisir l'imprimante"}},
                                        QJsonObject{{"t", 42.6}, {"titre", "Imprimer le ticket"}}, "pause"});
  ticket.insert("bienDemarrer", true);
  // This lesson comes first in the array but second in this order: the logo lesson, appended after
  // it, carries 1.
  ticket.insert("ordreBienDemarrer", 2);
  ticket.insert("vues", 1);
  ticket.insert("regles", 3);
  lecons.append(ticket);

  QJsonObject logo = leconGuideEssai("l2", "Changer le logo du reçu", "c2", "image", adresse);
  logo.insert("questions", QJsonArray{"Comment changer le logo ?"});
  logo.insert("motsCles", QJsonArray{"logo", "profil"});
  logo.insert("etapes", QJsonArray{QJsonObject{{"texte", "Ouvrez le profil de l'entreprise."}},
                                   QJsonObject{{"texte", "Touchez le logo et choisissez une image."}}});
  logo.insert("bienDemarrer", true);
  logo.insert("ordreBienDemarrer", 1);
  logo.insert("vues", 25);
  logo.insert("telechargements", 2);
  lecons.append(logo);

  QJsonObject caisse = leconGuideEssai("l3", "Ouvrir la caisse du jour", "c1", "audio", adresse);
  caisse.insert("questions", QJsonArray{"Comment ouvrir la caisse le matin ?"});
  caisse.insert("motsCles", QJsonArray{"caisse", "ouverture"});
  caisse.insert("chapitres", QJsonArray{QJsonObject{{"t", 0}, {"titre", "Le fond de caisse"}},
                                        QJsonObject{{"t", 40}, {"titre", "Compter les billets"}},
                                        QJsonObject{{"t", 90}, {"titre", "Valider l'ouverture"}}});
  // Limits the lesson to the trades listed next. The ticket, logo and report lessons carry neither
  // key.
  caisse.insert("tousSecteurs", false);
  caisse.insert("secteurs", QJsonArray{"RESTAURANT", "SUPERMARCHE"});
  lecons.append(caisse);

  QJsonObject rapports = leconGuideEssai("l4", "Lire le rapport des ventes", 5, "pdf", adresse);
  rapports.insert("questions", QJsonArray{"Où voir mes ventes du mois ?"});
  rapports.insert("motsCles", QJsonArray{"rapport", "ventes"});
  lecons.append(rapports);

  // The empty media type makes this the one lesson without a "media" object; its steps stand
  // alone.
  QJsonObject carnet = leconGuideEssai("l5", "Ouvrir un carnet d'épargne", "c4", QString(), adresse);
  carnet.insert("etapes", QJsonArray{QJsonObject{{"texte", "Choisissez le membre."}},
                                     QJsonObject{{"texte", "Donnez le montant de la mise."}}});
  carnet.insert("tousSecteurs", false);
  carnet.insert("secteurs", QJsonArray{"EPARGNE"});
  carnet.insert("questions", QJsonArray{"Comment ouvrir un carnet ?"});
  lecons.append(carnet);

  // The number 5 matches the categorieId of the report lesson, kind included. No lesson points to
  // "c9", which gives a category with nothing in it.
  const QJsonArray categories{
      QJsonObject{{"id", "c1"}, {"nom", "Caisse"}}, QJsonObject{{"id", "c2"}, {"nom", "Impression"}},
      QJsonObject{{"id", 5}, {"nom", "Rapports"}}, QJsonObject{{"id", "c4"}, {"nom", "Épargne"}},
      QJsonObject{{"id", "c9"}, {"nom", "Stock"}}};
  return QJsonDocument(QJsonObject{{"lecons", lecons}, {"categories", categories}})
      .toJson(QJsonDocument::Compact);
}

// The application name is checked before the mode, so a wrong one gets its 404 whatever mode is
// set.
ReponseHttp contenuEssai(ServeurEssai& s, const RequeteHttp& r) {
  if (r.parametre(QStringLiteral("app")) != QLatin1String("meruva"))
    return ReponseHttp::json(QJsonObject{{"erreur", "Application inconnue"}}, 404);
  // "lecons", like any mode not tested below, falls through to the full fixture.
  const QString mode = modeGuide(s, QStringLiteral("contenu"), QStringLiteral("lecons"));
  if (mode == QLatin1String("404")) return ReponseHttp::json(QJsonObject{{"erreur", "Aucun guide"}}, 404);
  if (mode == QLatin1String("500")) return ReponseHttp::texte(QStringLiteral("Erreur interne"), 500);
  if (mode == QLatin1String("illisible"))
    return ReponseHttp::texte(QStringLiteral("<html>maintenance</html>"));
  if (mode == QLatin1String("vide"))
    return ReponseHttp::json(QJsonObject{{"lecons", QJsonArray{}}, {"categories", QJsonArray{}}});
  ReponseHttp rep;
  rep.typeContenu = QByteArrayLiteral("application/json");
  // The media links reuse the Host header, so they lead back to the host and port the client
  // itself called.
  rep.corps = contenuGuideEssai(QStringLiteral("http://") + QString::fromUtf8(r.entete("Host")));
  return rep;
}

// Picks the answer by the first keyword found in the lowercased question, and the order of the
// tests counts: "ticket de caisse" holds two keywords and gets the ticket answer. A question with
// none of them is reported as not covered.
ReponseHttp repondreEssai(ServeurEssai& s, const QJsonObject& q) {
  if (modeGuide(s, QStringLiteral("repondre"), QStringLiteral("normal")) == QLatin1String("500"))
    return ReponseHttp::texte(QStringLiteral("Erreur interne"), 500);
  const QString question = q.value("q").toString().toLower();
  const QString secteur = q.value("secteur").toString();
  const QJsonArray metiers{"BOUTIQUE", "RESTAURANT", "PHARMACIE"};
  QJsonObject rep{{"couvert", true}};
  if (question.contains(QLatin1String("ticket"))) {
    rep.insert(
        "texte",
        secteur.isEmpty()
            ? QStringLiteral("Ouvrez l'historique des ventes, choisissez la vente puis touchez « Imprimer ».")
            : QStringLiteral("Pour le métier %1 : ouvrez l'historique, puis « Imprimer ».").arg(secteur));
    // The id is the text "12" while the content gives the same lesson the number 12, so the two
    // match only once compared as text. The moment "0:45" falls just after the chapter that starts
    // at 42.6 seconds.
    rep.insert("lecon", QJsonObject{{"id", "12"}});
    rep.insert("moment", "0:45");
    rep.insert("variantes",
               QJsonObject{{"pour", QJsonArray{secteur.isEmpty() ? QStringLiteral("BOUTIQUE") : secteur}},
                           {"secteurs", metiers},
                           {"demander", false}});
  } else if (question.contains(QLatin1String("caisse"))) {
    rep.insert("texte", QStringLiteral("Comptez le fond de caisse, puis validez l'ouverture."));
    rep.insert("lecon", QJsonObject{{"id", "l3"}});
    // 1:05 is 65 seconds, inside the chapter of lesson l3 that runs from 40 to 90.
    rep.insert("moment", "1:05");
    // "demander" is true only when the question came without a trade.
    rep.insert("variantes", QJsonObject{{"secteurs", metiers}, {"demander", secteur.isEmpty()}});
  } else if (question.contains(QLatin1String("facture"))) {
    rep.insert("texte", QStringLiteral("Les factures se font depuis la caisse, bouton « Facture A4 »."));
    // The content has no lesson "l99": this answer points to a lesson the client cannot find, with
    // an empty moment.
    rep.insert("lecon", QJsonObject{{"id", "l99"}});
    rep.insert("moment", "");
  } else {
    // Replaces the whole object, so the "couvert" set to true above does not remain.
    rep = QJsonObject{{"couvert", false}};
  }
  return ReponseHttp::json(rep);
}

// Accepts only a RIFF/WAVE recording at least as long as the usual 44-byte header. A missing
// "audio" field decodes to no bytes and is refused by the same length test.
ReponseHttp voixEssai(const QJsonObject& q) {
  const QByteArray audio = QByteArray::fromBase64(q.value("audio").toString().toLatin1());
  if (audio.size() < 44 || !audio.startsWith("RIFF") || audio.mid(8, 4) != "WAVE")
    return ReponseHttp::json(QJsonObject{{"erreur", "Enregistrement illisible"}}, 400);
  // A recording of silence gives nothing to transcribe.
  const QByteArray echantillons = audio.mid(44);
  // A header with no samples counts as silence too, since zero equals zero. The text is two
  // spaces, not an empty string, so a client has to trim it to see that nothing was heard. A
  // single byte other than zero is enough for the fixed sentence below.
  if (echantillons.count('\0') == echantillons.size()) return ReponseHttp::json(QJsonObject{{"texte", "  "}});
  return ReponseHttp::json(QJsonObject{{"texte", "comment imprimer un ticket"}});
}

ReponseHttp supportEssai(ServeurEssai& s) {
  const QString mode = modeGuide(s, QStringLiteral("support"), QStringLiteral("numero"));
  if (mode == QLatin1String("refus"))
    return ReponseHttp::json(QJsonObject{{"erreur", "Ce compte n'a plus accès au support."}}, 403);
  // A refusal without the "erreur" text, which leaves the client to find its own words.
  if (mode == QLatin1String("refus_vide")) return ReponseHttp::json(QJsonObject{}, 403);
  if (mode == QLatin1String("passerelle")) {
    // A page such as a gateway would send: the content type is set to HTML so that neither header
    // nor body passes for JSON.
    ReponseHttp h = ReponseHttp::texte(QStringLiteral("<html><body>502 Bad Gateway</body></html>"), 502);
    h.typeContenu = QByteArrayLiteral("text/html");
    return h;
  }
  // Returns before the insert, so this mode leaves no row in guide_support.
  if (mode == QLatin1String("sans_numero")) return ReponseHttp::json(QJsonObject{{"ok", true}});
  const qint64 numero = s.avecBase([](ConnexionSqlite& b) {
    return b.rawInsert(QStringLiteral("INSERT INTO guide_support (recu) VALUES (datetime('now'))"));
  });
  // The number follows what rawInsert returns (1 gives "1042") and is sent as text.
  return ReponseHttp::json(QJsonObject{{"numero", QString::number(1041 + numero)}});
}

// Only GET is told apart; every other method is read as a posted action. A body that is not a JSON
// object yields an empty one, hence an empty action, which ends in the 400 below.
ReponseHttp guidePublicEssai(ServeurEssai& s, const RequeteHttp& r) {
  if (r.methode == QLatin1String("GET")) return contenuEssai(s, r);
  // Matching the start lets through a type followed by a charset.
  if (!r.entete("Content-Type").startsWith("application/json"))
    return ReponseHttp::json(QJsonObject{{"erreur", "JSON attendu"}}, 415);
  const QJsonObject q = QJsonDocument::fromJson(r.corps).object();
  const QString action = q.value("action").toString();
  if (action == QLatin1String("repondre")) return repondreEssai(s, q);
  if (action == QLatin1String("voix")) return voixEssai(q);
  if (action == QLatin1String("support")) return supportEssai(s);
  // Only these actions are recorded. The row keeps the body as received, so fields this code does
  // not know are there to be checked too.
  static const QStringList kEvenements{"recherche", "vue", "avis", "telechargement"};
  if (!kEvenements.contains(action))
    return ReponseHttp::json(QJsonObject{{"erreur", "Action inconnue"}}, 400);
  s.avecBase([&](ConnexionSqlite& b) {
    b.execute(QStringLiteral("INSERT INTO guide_evenements (action, corps) VALUES (?, ?)"),
              {action, QString::fromUtf8(r.corps)});
  });
  return ReponseHttp::json(QJsonObject{{"ok", true}});
}

}  // namespace

// "attente" for the content is a one-time delay on the path and leaves guide_modes untouched: the
// mode stored before applies again afterwards.
void modeGuideEssai(ServeurEssai& serveur, const QString& requete, const QString& mode) {
  if (requete == QLatin1String("contenu") && mode == QLatin1String("attente")) {
    ComportementEssai attente;
    // 10 * 60 * 1000 is 600000 ms, ten minutes.
    attente.delaiMs = 10 * 60 * 1000;
    attente.fois = 1;
    serveur.setComportement(kCheminGuideEssai, attente);
    return;
  }
  // OR REPLACE relies on requete being the primary key: setting a mode again overwrites the row
  // instead of adding a second one.
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.execute(QStringLiteral("INSERT OR REPLACE INTO guide_modes (requete, mode) VALUES (?, ?)"),
              {requete, mode});
  });
}

// The tables are created only if absent, so a base that already has them keeps its modes, events
// and support rows.
void enregistrerGuidePublic(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS guide_modes (requete TEXT PRIMARY KEY, mode TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS guide_evenements (id INTEGER PRIMARY KEY, action TEXT, corps TEXT)"));
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS guide_support (id INTEGER PRIMARY KEY, recu TEXT)"));
  });
  // The handler keeps this pointer, so the server object must stay in place as long as the
  // endpoint can be called.
  ServeurEssai* s = &serveur;
  serveur.endpoint(kCheminGuideEssai, [s](const RequeteHttp& r) { return guidePublicEssai(*s, r); });
}
