/*
 * Carries a firm's sign-up from typed form to stored account, with no widgets of its own beyond
 * short messages. A Saisie is checked, turned into request fields and posted; the answer becomes a
 * Resultat whose issue tells the caller whether to store the account, ask for a code or show a
 * message. Once accepted, enregistrerCompte writes the preferences and then the local user row.
 * synchroniserCategories comes after that, because it reads the `idm` preference which that step
 * stores. The legal-notices functions stand apart and share one replaceable opener.
 */
#include "auth/inscription.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>

#include "auth/contexte_connexion.h"
#include "auth/position_service.h"
#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/avis.h"
#include "ui/barre_message.h"

namespace inscription {

const QStringList& devises() { return devisesEntreprise::toutes(); }

QStringList secteurs(bool paysage) {
  QStringList liste = {
      QStringLiteral("VENTE EN GROS ET DETAIL"),
      QStringLiteral("SALON DE BEAUTE"),
      QStringLiteral("SALON DE COIFFURE MIXTE"),
      QStringLiteral("SUPERMARCHE"),
      QStringLiteral("PRESSING"),
      QStringLiteral("PHARMACIE"),
      QStringLiteral("HOPITAL"),
      QStringLiteral("CLINIQUE"),
      QStringLiteral("CENTRE DE SANTE"),
      QStringLiteral("CABINET MEDICAL"),
      QStringLiteral("FAST-FOOD"),
      QStringLiteral("RESTAURANT"),
      QStringLiteral("HOTEL"),
      QStringLiteral("APPARTEMENTS"),
      QStringLiteral("BAR ET TERASSE"),
      QStringLiteral("LOCATION DES BIENS"),
      QStringLiteral("IMPRIMERIE"),
      QStringLiteral("ECOLE"),
      QStringLiteral("SALLE DE JEUX"),
      QStringLiteral("CYBERCAFE ET BUREAUTIQUE"),
      QStringLiteral("CENTRE DE FORMATION"),
      QStringLiteral("PHOTOGRAPHIE"),
      QStringLiteral("AGENCE DE VOYAGE"),
      QStringLiteral("PME"),
      QStringLiteral("BOULANGERIE / PATISSERIE"),
      QStringLiteral("ONG"),
      QStringLiteral("TRANSPORT ET LOGISTIQUE"),
      QStringLiteral("EPARGNE ET CREDIT"),
      QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"),
      QStringLiteral("STATION SERVICE"),
      QStringLiteral("AGENCE DE FRET"),
      QStringLiteral("CHANGE ET MOBILE MONEY"),
      QStringLiteral("LOCATION BUS AUX ENTREPRISES"),
      QStringLiteral("SERVICE ABONNEMENT"),
      QStringLiteral("SALLE DE SPORT"),
      QStringLiteral("UNIVERSITE"),
      QStringLiteral("EPARGNE A LA CARTE"),
      QStringLiteral("PARKING"),
  };
  // Positions count from 0 and depend on the order above: 25 is "ONG", 26 "TRANSPORT ET
  // LOGISTIQUE", 27 "EPARGNE ET CREDIT". After the move they read "EPARGNE ET CREDIT", "ONG",
  // "TRANSPORT ET LOGISTIQUE". Adding or removing an entry before these means changing both
  // numbers.
  if (paysage) liste.move(27, 25);  // "EPARGNE ET CREDIT" before "ONG"
  return liste;
}

// The telephone is not covered here, so an empty map does not mean the whole form is acceptable;
// telephoneAccepte answers for that field.
QMap<QString, QString> verifier(const Saisie& s) {
  const QString obligatoire = QStringLiteral("Champ obligatoire");
  // Holds pointers into `s` rather than copies, which is fine because the list does not outlive
  // the call.
  const QList<QPair<QString, const QString*>> champs = {
      {QStringLiteral("nom"), &s.nom},         {QStringLiteral("entreprise"), &s.entreprise},
      {QStringLiteral("adresse"), &s.adresse}, {QStringLiteral("devise"), &s.devise},
      {QStringLiteral("secteur"), &s.secteur}, {QStringLiteral("email"), &s.email},
      {QStringLiteral("mdp"), &s.motDePasse},
  };
  // A QMap iterates by key, so a caller walking the errors meets "adresse" before "nom", not the
  // order of the form.
  QMap<QString, QString> erreurs;
  for (const auto& [nom, valeur] : champs)
    if (valeur->isEmpty()) erreurs.insert(nom, obligatoire);
  return erreurs;
}

// The flag alone is not enough: telephoneValide true with an empty telephone still gives false. A
// fresh Saisie is refused too, since its flag starts false.
bool telephoneAccepte(const Saisie& s) { return s.telephoneValide && !s.telephone.isEmpty(); }

// The e-mail goes out twice, as `email` and as `user_login`. Latitude and longitude do not come
// from the form but from the preferences, as they stand when the request is built.
ChampsFormulaire champsRequete(const Saisie& s) {
  auto& prefs = PreferencesStore::instance();
  return {
      {QStringLiteral("nom"), s.nom},
      {QStringLiteral("entreprise"), s.entreprise},
      {QStringLiteral("telephone"), s.telephone},
      {QStringLiteral("code_pays"), s.codePays},
      {QStringLiteral("email"), s.email},
      {QStringLiteral("devise"), s.devise},
      {QStringLiteral("mdp"), s.motDePasse},
      {QStringLiteral("adresse"), s.adresse},
      {QStringLiteral("secteur"), s.secteur},
      {QStringLiteral("device_id"), s.deviceId},
      {QStringLiteral("device_name"), s.deviceName},
      {QStringLiteral("user_login"), s.email},
      {QStringLiteral("latitude"), prefs.texte(QStringLiteral("latitude"))},
      {QStringLiteral("longitude"), prefs.texte(QStringLiteral("longitude"))},
      {QStringLiteral("otp"), QStringLiteral("1")},
  };
}

Resultat lireReponse(const ReponseServeur& r) {
  // The issue starts as Echec, so the branches below that set only a message report a failure
  // without naming it.
  Resultat res;
  // Tested before the body is parsed: an HTTP error returns with its own issue and no message,
  // leaving the wording to the caller.
  if (r.echec == EchecServeur::ErreurHttp) {
    res.issue = Issue::ErreurHttp;
    return res;
  }
  // Parsing works on a copy because the caller's answer is const and lireJson fills its `json`
  // member.
  ReponseServeur copie = r;
  if (!copie.lireJson()) {
    res.message = copie.texteEchec();
    return res;
  }
  // Kept before the status is examined, so a refusal or a code request also hands its JSON to the
  // caller.
  res.reponse = copie.json;
  const QString status = copie.json.value(QStringLiteral("status")).toString();
  if (status == QLatin1String("success")) {
    res.issue = Issue::Acceptee;
  } else if (status == QLatin1String("otp_requis")) {
    res.issue = Issue::CodeRequis;
  } else if (copie.json.value(QStringLiteral("message")).isString()) {
    // For example, status "error" with a text message gives Refusee and that text; the same status
    // with a missing or numeric message gives Echec and the fixed sentence below.
    res.issue = Issue::Refusee;
    res.message = copie.json.value(QStringLiteral("message")).toString();
  } else {
    // A refusal that says nothing is treated as a failure, never as an empty message.
    res.message = QStringLiteral("Réponse du serveur sans message");
  }
  return res;
}

// Taken by value so that the coroutine owns the form's content while it waits, whatever happens to
// the caller's copy.
QCoro::Task<Resultat> envoyer(Saisie s) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kCheminSignup), champsRequete(s), horloge::delaiMs(kDelaiInscriptionMs));
  co_return lireReponse(r);
}

namespace {
// Wraps the push in a plain Task<> that lancerTache can run on its own.
QCoro::Task<> rapportPositionInscription() { co_await LocationService::instance().pushLocationToServer(); }

const QStringList& clesInscription() {
  // The sign-up's own list: no appliers, no defaults, `logo` "no" (a new firm has none yet).
  // `email` goes last, as in the sign-in: it is what marks the user as signed in.
  static const QStringList cles = {"id",
                                   "nom",
                                   "role",
                                   "password",
                                   "entreprise",
                                   "idm",
                                   "idsuc",
                                   "adresse",
                                   "telephone",
                                   "info",
                                   "taux",
                                   "vendre_sans_stock",
                                   "tva",
                                   "convertir_enfc",
                                   "devise",
                                   "modifier_vente",
                                   "modifier_date",
                                   "mention_facture",
                                   "secteur",
                                   "nomsuccursale",
                                   "mention_proforma",
                                   "civilite",
                                   "supprimer_vente",
                                   "meruva",
                                   "voir_rapport_vente",
                                   "annee",
                                   "exporter",
                                   "logo",
                                   "voir_vente_jour",
                                   "ajouter_stock",
                                   "ajouter_produit",
                                   "caissier",
                                   "email"};
  return cles;
}
}  // namespace

QCoro::Task<> enregistrerCompte(QJsonObject reponse, bool portrait) {
  auto& prefs = PreferencesStore::instance();
  const QVariantMap record = contexte::depuisJson(reponse);
  // Follows the list's order, which is what keeps `email` the last preference written.
  for (const QString& cle : clesInscription()) {
    if (cle == QLatin1String("password")) {
      // The answer calls this value `mdp`, while the key is `password`; it goes through
      // PreferencesProtegees instead of the plain store.
      PreferencesProtegees::ecrire(PreferencesProtegees::kPassword,
                                   contexte::texteValeur(record.value(QStringLiteral("mdp"))));
    } else if (cle == QLatin1String("meruva")) {
      // Written as "oui" whatever the answer holds and in both orientations, unlike the row below.
      // With "non" in the answer and portrait false, the preference is "oui" and the row keeps
      // "non".
      prefs.setString(cle, QStringLiteral("oui"));
    } else if (cle == QLatin1String("logo")) {
      prefs.setString(cle, QStringLiteral("no"));
    } else {
      prefs.setString(cle, contexte::texteValeur(record.value(cle)));
    }
  }
  // Started without being awaited, so the row below does not wait for the position to reach the
  // server.
  lancerTache(rapportPositionInscription(), QStringLiteral("Position du poste"));
  QVariantMap ligne = record;
  if (portrait) ligne.insert(QStringLiteral("meruva"), QStringLiteral("oui"));
  co_await contexte::enregistrerUtilisateurLocal(ligne);
}

namespace {
// Outside the coroutine: GCC 12 mishandles brace lists in a coroutine body.
ChampsFormulaire champsCategories(const QString& idm) {
  ChampsFormulaire champs;
  champs.append({QStringLiteral("idm"), idm});
  return champs;
}

void ecrireCategoriesInscription(const QJsonArray& liste) {
  auto& db = DatabaseService::instance();
  for (const QJsonValue& v : liste) {
    const QJsonObject entree = v.toObject();
    const QString nom = serveur::texte(entree.value(QStringLiteral("categorie")));
    const QString idEntree = serveur::texte(entree.value(QStringLiteral("idm")));
    const QString idEnLigne = serveur::texte(entree.value(QStringLiteral("id")));
    const Rows trouves = db.query(QStringLiteral("categories"),
                                  {{}, QStringLiteral("categorie = ? AND idm = ?"), {nom, idEntree}});
    if (!trouves.isEmpty()) {
      db.update(QStringLiteral("categories"), {{QStringLiteral("id_enligne"), idEnLigne}},
                QStringLiteral("categorie = ?"), {nom});
    } else {
      // Reached when no row has both this name and this idm. If the list repeats an entry, the
      // second one finds the row inserted by the first and takes the update branch.
      db.insert(QStringLiteral("categories"),
                {{QStringLiteral("categorie"), nom},
                 {QStringLiteral("id_enligne"), idEnLigne},
                 {QStringLiteral("idm"), idEntree}},
                Conflit::Replace);
    }
  }
}

void barreCategories(const QPointer<QWidget>& ecran, const QString& texte) {
  // The QPointer turns null once the screen is destroyed, which can happen during the request; a
  // hidden screen gets no bar either.
  if (ecran && ecran->isVisible()) BarreMessage::montrer(ecran, texte, 4000);
}
}  // namespace

QCoro::Task<> synchroniserCategories(QPointer<QWidget> ecran) {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  if (idm.isEmpty()) {
    // Shown through Avis, so this message does not depend on the screen still being there.
    Avis::info(QStringLiteral("Erreur : ID utilisateur manquant !"));
    co_return;
  }
  try {
    ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(kCheminCategories), champsCategories(idm), 10000);
    if (r.echec == EchecServeur::ErreurHttp) {
      barreCategories(ecran, QStringLiteral("Erreur serveur"));
      co_return;
    }
    if (!r.lireJson()) throw ErreurMeruva(r.texteEchec());
    const QJsonValue liste = r.json.value(QStringLiteral("categories"));
    // A missing `categories` key is undefined and stops here. An empty array passes, writes
    // nothing and still ends with the completion bar.
    if (!serveur::status(r.json) || liste.isUndefined()) {
      barreCategories(ecran, QStringLiteral("Aucune donnée à synchroniser."));
      co_return;
    }
    ecrireCategoriesInscription(liste.toArray());
    barreCategories(ecran, QStringLiteral("Synchronisation terminée avec succès !"));
  } catch (const std::exception& e) {
    // Exceptions raised by the request, the parsing or the database writes end in the log, with no
    // bar on screen.
    qWarning().noquote() << QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e);
  }
}

namespace {
OuvreurUrl& ouvreurUrl() {
  // A function-local static, empty until setOuvreurUrl fills it; the opener then stays in place
  // for the whole process until replaced.
  static OuvreurUrl o;
  return o;
}
}  // namespace

QUrl adresseMentionsLegales() {
  // A preference made only of spaces trims to empty and falls back to the account server. Trailing
  // slashes are then removed because the path starts with one: "hote//" becomes "hote" before the
  // path is added.
  QString hote = PreferencesStore::instance().texte(QString::fromLatin1(kCleHoteMentions)).trimmed();
  if (hote.isEmpty()) hote = ServeurClient::adresseBase();
  while (hote.endsWith(QLatin1Char('/'))) hote.chop(1);
  return QUrl(hote + QString::fromLatin1(kCheminMentions));
}

void setOuvreurUrl(OuvreurUrl ouvreur) { ouvreurUrl() = std::move(ouvreur); }

bool ouvrirMentionsLegales() {
  const QUrl url = adresseMentionsLegales();
  // A replacement opener has the last word: if it returns false, that is the result and the system
  // browser is not tried.
  if (ouvreurUrl()) return ouvreurUrl()(url);
  return QDesktopServices::openUrl(url);
}

}  // namespace inscription
