#include "core/une_fois.h"

#include "core/en_texte.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtDebug>
#include <exception>
#include <optional>

#include "core/conflits_ouverts.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_aleatoire.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"

namespace uneFois {
namespace {
// A take waits no longer than a pay-out's screen: the server's answer comes or the device works offline.
constexpr int kDelaiPriseMs = 8000;

ChampsFormulaire base(const QString& action) {
  const PreferencesStore& p = PreferencesStore::instance();
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), p.texte(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), p.texte(QStringLiteral("idsuc"))},
          {QStringLiteral("poste"), poste()},
          {QStringLiteral("utilisateur"), p.texte(QStringLiteral("nom"))}};
}

QString listeJson(const QStringList& l) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(l)).toJson(QJsonDocument::Compact));
}

// The server's answer as JSON, or nothing when it gave none that can be read.
std::optional<QJsonObject> reponse(ReponseServeur r) {
  if (r.statutHttp != 200 || !r.lireJson()) return std::nullopt;
  return r.json;
}
}  // namespace

const QList<Evenement>& evenements() {
  static const QList<Evenement> liste{
      {"retrait_carte",
       "Paiement d'une carte d'épargne",
       "operations_epargne_carte",
       {{"operation", "retrait"}, {"status", "0"}},
       "iu_carte",
       "iu",
       "Carte déjà clôturée",
       "montant",
       "devise",
       "nom_user",
       "membre",
       {{"Carte n° ", "cartes_membres.numero@iu_carte"}, {"", "membre"}},
       "sys",
       "Le membre a été payé deux fois : récupérez le montant versé en double, puis supprimez le paiement "
       "refusé sur son poste."},
      {"paiement_prestation",
       "Paiement d'une prestation d'abonné",
       "prestation_abonnes",
       {{"status_paie", "paid"}, {"status", "0"}},
       "iu",
       "iu_vente",
       "Prestation déjà payée",
       "montant",
       "devise",
       nullptr,
       "nom_client",
       {{"", "nom_client"}, {"prestation du ", "date_operation:date"}},
       nullptr,
       "La prestation a été encaissée deux fois : rendez le montant au client, puis annulez le paiement "
       "refusé sur son poste."},
      {"siege_course",
       "Siège d'une course",
       "sieges_engins",
       {{"etat", "Occupé"}, {"status", "0"}},
       "iu",
       "occupant",
       "Siège déjà vendu",
       nullptr,
       nullptr,
       nullptr,
       "nom",
       {{"Siège ", "nom"}, {"passager ", "occupant"}},
       nullptr,
       "Le siège a été vendu deux fois : donnez un autre siège au passager refusé ou remboursez son "
       "billet."},
      {"checkout_sejour",
       "Départ d'un séjour d'hôtel",
       "hotel_sejours",
       {{"statut", "cloture"}},
       "iu",
       "date_sortie_reelle",
       "Séjour déjà clôturé",
       "montant_paye",
       "devise",
       nullptr,
       "chambre_numero",
       {{"Chambre ", "chambre_numero"}, {"", "client_nom"}},
       "date_sortie_reelle",
       "Le départ a été enregistré deux fois : rendez ce qui a été encaissé en double, puis annulez le "
       "départ refusé."},
      {"occupation_chambre",
       "Occupation d'une chambre d'hôtel",
       "hotel_sejours",
       {{"statut", "en_cours"}, {"status", "0"}},
       "id_suc,chambre_numero",
       "iu",
       "Chambre déjà occupée",
       "montant_paye",
       "devise",
       nullptr,
       "client_nom",
       {{"Chambre ", "chambre_numero"}, {"nuit du ", "date_entree:date"}, {"", "client_nom"}},
       "date_entree",
       "La chambre a été donnée à deux clients : attribuez une autre chambre au client refusé et "
       "reprenez son séjour."},
      {"solde_facture_hotel",
       "Règlement d'une facture d'hôtel",
       "hotel_factures",
       {{"statut", "payee"}},
       "iu",
       "iu_reglement",
       "Facture déjà réglée",
       "montant_paye",
       "devise",
       nullptr,
       "client_nom",
       {{"Facture ", "numero"}, {"", "client_nom"}},
       nullptr,
       "La facture a été réglée deux fois : rendez le montant au client, puis annulez le règlement "
       "refusé."},
      {"loyer_mois",
       "Loyer d'un mois",
       "hotel_loyers",
       {{"status", "0"}},
       "iu_locataire,periode",
       "iu",
       "Loyer du mois déjà ouvert",
       "montant_paye",
       "devise",
       nullptr,
       "periode",
       {{"Loyer ", "periode"}, {"", "hotel_locataires.nom@iu_locataire"}},
       "date_paiement",
       "Le mois a été ouvert deux fois : reportez les tranches du mois refusé sur le mois gardé, puis "
       "supprimez-le."},
      {"loyer_bien",
       "Loyer d'un bien",
       "paiementloyer",
       {{"status", "0"}},
       "idbien,annee,mois",
       "iu",
       "Loyer de ce mois déjà payé",
       "paye",
       "devise",
       "user",
       "client",
       {{"Mois ", "mois"}, {"année ", "annee"}, {"", "client"}},
       "date_operation",
       "Le loyer du mois a été payé deux fois : rendez le montant au client, puis supprimez le paiement "
       "refusé."},
      {"recompense_fidelite",
       "Récompense de fidélité",
       "ventes",
       {{"id_produit", "R88SIR1"}, {"status", "0"}},
       "recompense",
       "iu_recompense",
       "Récompense déjà accordée",
       "remise",
       "devise",
       "user",
       "client",
       {{"Facture ", "facture"}, {"", "client"}},
       "date_operation+heure",
       "La récompense a été accordée deux fois : la remise du second achat n'était pas due ; notez-la "
       "auprès du client, puis marquez le conflit réglé."},
      {"sortie_ticket_parking",
       "Sortie d'un ticket de parking",
       "parking_tickets",
       {{"etat", "paye"}},
       "iu",
       "heure_sortie",
       "Ticket déjà encaissé",
       "montant_paye",
       "devise",
       "agent_sortie",
       "plaque",
       {{"Ticket ", "code_ticket"}, {"", "plaque"}},
       "heure_sortie",
       "Le ticket a été encaissé deux fois : rendez le montant au client, puis annulez l'encaissement "
       "refusé."},
  };
  return liste;
}

const Evenement* parNom(const QString& nom) {
  for (const Evenement& e : evenements())
    if (nom == QLatin1String(e.nom)) return &e;
  return nullptr;
}

bool estFait(const Evenement& e, const QJsonObject& ligne) {
  for (const auto& [colonne, valeur] : e.fait)
    if (serveur::texte(ligne.value(QLatin1String(colonne))) != QString::fromUtf8(valeur)) return false;
  return true;
}

QString chose(const Evenement& e, const QJsonObject& ligne) {
  QStringList parts;
  for (const QString& c : QString::fromLatin1(e.chose).split(QLatin1Char(',')))
    parts << serveur::texte(ligne.value(c));
  return parts.contains(QString()) ? QString() : parts.join(QLatin1Char('/'));
}

QString enMots(const Evenement& e, const QJsonObject& ligne, const LectureAutre& autre) {
  QStringList morceaux;
  for (const auto& [prefixe, morceau] : e.enMots) {
    QString piece = QString::fromLatin1(morceau);
    const bool date = piece.endsWith(QLatin1String(":date"));
    if (date) piece.chop(5);
    QString valeur;
    if (const qsizetype arobase = piece.indexOf(QLatin1Char('@')); arobase > 0) {
      const QStringList tc = piece.left(arobase).split(QLatin1Char('.'));
      const QString cle = serveur::texte(ligne.value(piece.mid(arobase + 1)));
      if (tc.size() == 2 && !cle.isEmpty() && autre) valeur = autre(tc[0], cle, tc[1]);
    } else {
      valeur = serveur::texte(ligne.value(piece));
    }
    valeur = valeur.trimmed();
    if (valeur.isEmpty()) continue;
    if (date) valeur = formatsDate::jourLisible(valeur);
    morceaux << QString::fromUtf8(prefixe) + valeur;
  }
  return morceaux.join(QStringLiteral(" · "));
}

QString momentFait(const Evenement& e, const QJsonObject& ligne) {
  if (!e.moment) return {};
  QStringList parts;
  for (const QString& c : QString::fromLatin1(e.moment).split(QLatin1Char('+')))
    parts << serveur::texte(ligne.value(c)).trimmed();
  parts.removeAll(QString());
  return parts.join(QLatin1Char(' '));
}

QString aFaire(const QString& nom) {
  const Evenement* e = parNom(nom);
  return e && e->aFaire ? QString::fromUtf8(e->aFaire)
                        : QStringLiteral(
                              "Réglez l'opération refusée (remboursement, annulation) sur son "
                              "poste, puis marquez le conflit réglé.");
}

const Evenement* pourLigne(const QString& table, const QJsonObject& ligne) {
  for (const Evenement& e : evenements())
    if (table == QLatin1String(e.table) && estFait(e, ligne)) return &e;
  return nullptr;
}

QString poste() {
  PreferencesStore& p = PreferencesStore::instance();
  QString id = p.texte(QStringLiteral("poste_une_fois"));
  if (id.isEmpty()) {
    id = iuAleatoire(16);
    p.setString(QStringLiteral("poste_une_fois"), id);
  }
  return id;
}

void signer(ChampsFormulaire& c) {
  c.append({QStringLiteral("poste"), poste()});
  c.append({QStringLiteral("utilisateur"), PreferencesStore::instance().texte(QStringLiteral("nom"))});
}

QCoro::Task<Issue> prendre(Demande d) {
  ChampsFormulaire c = base(QStringLiteral("prendre"));
  c.append({QStringLiteral("evenement"), d.evenement});
  c.append({QStringLiteral("choses"), listeJson(d.choses)});
  c.append({QStringLiteral("occurrence"), d.occurrence});
  c.append({QStringLiteral("iu_ligne"), d.iuLigne});
  c.append({QStringLiteral("montant"), enTexte::decimal(d.montant)});
  c.append({QStringLiteral("devise"), d.devise});
  c.append({QStringLiteral("libelle"), d.libelle});
  const std::optional<QJsonObject> o = reponse(co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), std::move(c), horloge::delaiMs(kDelaiPriseMs)));
  if (!o) {
    qInfo().noquote()
        << QStringLiteral("Une fois : serveur injoignable, %1 décidé sur ce poste").arg(d.evenement);
    co_return Issue::SansReponse;
  }
  if (serveur::status(*o)) co_return Issue::Accordee;
  const QString m = serveur::message(*o);
  // Only "another occurrence holds it" is a refusal; a server that cannot decide leaves it to the device.
  if (!o->value(QStringLiteral("deja_fait")).toBool()) {
    qInfo().noquote() << QStringLiteral("Une fois : %1 non décidé par le serveur (%2)").arg(d.evenement, m);
    co_return Issue::SansReponse;
  }
  throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Déjà fait sur un autre poste.") : m);
}

QCoro::Task<> rendre(QString evenement, QStringList choses, QString occurrence) {
  ChampsFormulaire c = base(QStringLiteral("rendre"));
  c.append({QStringLiteral("evenement"), evenement});
  c.append({QStringLiteral("choses"), listeJson(choses)});
  c.append({QStringLiteral("occurrence"), occurrence});
  co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), std::move(c),
                                                    horloge::delaiMs(kDelaiPriseMs));
}

QCoro::Task<Issue> prendreTout(QList<Demande> demandes) {
  QList<Demande> accordees;
  for (const Demande& d : demandes) {
    std::exception_ptr refus;
    try {
      const Issue issue = co_await prendre(d);
      // Without the server the rest is decided here as well.
      if (issue == Issue::SansReponse) co_return accordees.isEmpty() ? Issue::SansReponse : Issue::Accordee;
      accordees << d;
    } catch (...) {
      refus = std::current_exception();
    }
    if (refus) {
      co_await rendreTout(accordees);
      std::rethrow_exception(refus);
    }
  }
  co_return Issue::Accordee;
}

QCoro::Task<> rendreTout(QList<Demande> demandes) {
  for (const Demande& d : demandes) co_await rendre(d.evenement, d.choses, d.occurrence);
}

RenduSiEchec::RenduSiEchec(Issue issue, QList<Demande> demandes)
    : _accordee(issue == Issue::Accordee), _demandes(std::move(demandes)) {}

RenduSiEchec::~RenduSiEchec() {
  if (_accordee && !_fait) lancerTache(rendreTout(_demandes), QStringLiteral("Une fois : rendre"));
}

QCoro::Task<QList<QJsonObject>> conflits() {
  const std::optional<QJsonObject> o = reponse(co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), base(QStringLiteral("conflits")), horloge::delaiMs(kDelaiPriseMs)));
  if (!o) throw ErreurServeur(EchecServeur::PasDeConnexion, QStringLiteral("Pas de connexion au serveur."));
  if (!serveur::status(*o)) throw ErreurMeruva(serveur::message(*o));
  QList<QJsonObject> l;
  for (const QJsonValue& v : o->value(QStringLiteral("data")).toArray())
    if (v.isObject()) l << v.toObject();
  // The whole list is a count as good as the reception's.
  ConflitsOuverts::fixer(static_cast<int>(l.size()));
  co_return l;
}

QCoro::Task<> regler(qint64 id) {
  ChampsFormulaire c = base(QStringLiteral("regler"));
  c.append({QStringLiteral("id"), QString::number(id)});
  const std::optional<QJsonObject> o = reponse(co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), std::move(c), horloge::delaiMs(kDelaiPriseMs)));
  if (!o) throw ErreurServeur(EchecServeur::PasDeConnexion, QStringLiteral("Pas de connexion au serveur."));
  if (!serveur::status(*o)) throw ErreurMeruva(serveur::message(*o));
}
}  // namespace uneFois
