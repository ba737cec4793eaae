#include "secteurs/transport/transfert_manuel.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include "core/api_http.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/proprietaires.h"
#include "core/travailleur_base.h"
#include "secteurs/transport/preferences_transport.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace transfertManuel {
const MembreTransfert kChauffeurs{"chauffeurs",
                                  "chauffeurs",
                                  "Aucun chauffeur à synchroniser",
                                  "Chauffeurs synchronisés avec succès !",
                                  "Chauffeurs importés avec succès !",
                                  "nom,status"};
const MembreTransfert kDestinations{"destination_libelle",
                                    "destinations",
                                    "Aucune destination à synchroniser",
                                    "Destinations synchronisées avec succès !",
                                    "Destinations importées avec succès !",
                                    "libelle,montant,devise,status"};
const MembreTransfert kSiegesEngins{"sieges_engins",
                                    "sieges_engins",
                                    "Aucun siège à synchroniser",
                                    "Sièges passagers synchronisés avec succès !",
                                    "Sièges passagers importés avec succès !",
                                    "nom,etat,occupant,status"};
const MembreTransfert kLocItems{
    "loc_items",
    "loc_items",
    "Aucun article de location à synchroniser",
    "Articles de location synchronisés avec succès !",
    "Articles de location importés avec succès !",
    "code,designation,categorie,type_tarification,prix_unitaire,caution_defaut,devise,etat,status"};
const MembreTransfert kLocContrats{
    "loc_contrats",
    "loc_contrats",
    "Aucun contrat à synchroniser pour cette période",
    "Contrats synchronisés avec succès !",
    "Contrats importés avec succès !",
    "numero_contrat,id_client,nom_client,tel,adresse,piece_identite,numero_piece,civilite,type,id_item,"
    "date_operation,date_debut,date_fin_prevue,date_retour_reelle,prix_unitaire,quantite,total_prevu,caution,"
    "montant_paye,penalite,total_final,statut,etat_retour,km_depart,km_retour,etat,status",
    true};
const MembreTransfert kPassagers{
    "passagers",
    "passagers",
    "Aucun passager à synchroniser pour cette période",
    "Passagers synchronisés avec succès !",
    "Passagers importés avec succès !",
    "nom,telephone,adresse,destination,siege,montant,heure,mode_paiement,date_operation,status",
    true};
}  // namespace transfertManuel

// Named, as coroutine frames hold them.
namespace transfertManuelDetail {
struct Contexte {
  QString idm;
  QString idSuc;
};

Contexte contexte() { return {preferencesTransport::lire("idm"), preferencesTransport::lire("idsuc")}; }

QString chemin(const char* debut, const QString& table) {
  return QStringLiteral("/meruva/mob/") + QString::fromLatin1(debut) + table + QStringLiteral(".php");
}

QString jour(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

IssueTransfert issue(IssueTransfert::Genre g, const QString& texte, int lignes = 0) {
  return IssueTransfert{g, texte, lignes};
}

EnvoiManuel envoi(const QString& table, const QString& champ, const Contexte& c,
                  const PeriodeTransfert* periode) {
  EnvoiManuel e;
  e.table = table;
  e.selection = QStringLiteral("idm = ? AND id_suc = ?");
  e.arguments = {c.idm, c.idSuc};
  if (periode) {
    e.selection += QStringLiteral(" AND date_operation >= ? AND date_operation <= ?");
    e.arguments << jour(periode->debut) << jour(periode->fin);
  }
  e.chemin = chemin("sync_", table);
  e.champ = champ;
  e.autresChamps = {{QStringLiteral("idm"), c.idm}, {QStringLiteral("idsuc"), c.idSuc}};
  e.tranche = 0;  // the whole selection in one post
  e.delaiMs = transfertManuel::kDelaiEnvoiMs;
  e.marquer = false;  // an extra full upload beside the engine, which still sends by the send mark
  return e;
}

ChampsFormulaire champsRecu(const Contexte& c, const PeriodeTransfert* periode) {
  ChampsFormulaire f{{QStringLiteral("idm"), c.idm}, {QStringLiteral("id_suc"), c.idSuc}};
  if (periode) {
    f.append({QStringLiteral("date_debut"), jour(periode->debut)});
    f.append({QStringLiteral("date_fin"), jour(periode->fin)});
  }
  return f;
}

// The received merge key; a value that is not text stops the fetch.
QString cle(const QJsonObject& o, const QString& nom) {
  const QJsonValue v = o.value(nom);
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isString()) throw ErreurMeruva(QStringLiteral("type invalide pour '%1' : texte attendu").arg(nom));
  return v.toString();
}

// One transaction on the worker's connection: all the received rows or none. A local row still to
// send keeps its own values; a received id never takes a local row's place.
int fusionner(ConnexionSqlite& c, const QString& table, const QStringList& colonnes, const QJsonArray& data,
              const QString& aujourdhui, const QString& idmPoste, quint64 depuis) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::transport);
  c.commencer();
  try {
    FusionRecue fusion(c, table, {QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc")},
                       depuis);
    // The firm's rows read once: no index on iu to look each up.
    fusion.lireDAvance(QStringLiteral("idm = ?"), {idmPoste});
    for (const QJsonValue& v : data) {
      if (!v.isObject()) throw ErreurMeruva(QStringLiteral("type d'élément invalide : objet attendu"));
      const QJsonObject o = v.toObject();
      const QString iu = transfertManuelDetail::cle(o, QStringLiteral("iu"));
      const QString idm = transfertManuelDetail::cle(o, QStringLiteral("idm"));
      const QString idSuc = transfertManuelDetail::cle(o, QStringLiteral("id_suc"));
      Row valeurs;
      for (const QString& col : colonnes) {
        const QJsonValue x = o.value(col);
        valeurs.insert(col, x.isUndefined() ? QVariant() : x.toVariant());
      }
      Row entiere = o.toVariantMap();
      if (table == QLatin1String("loc_contrats")) {
        if (valeurs.value(QStringLiteral("date_operation")).isNull())
          valeurs.insert(QStringLiteral("date_operation"), aujourdhui);
        if (entiere.value(QStringLiteral("date_operation")).isNull())
          entiere.insert(QStringLiteral("date_operation"), aujourdhui);
      }
      fusion.ecrire({iu, idm, idSuc}, DatabaseService::filtrerColonnes(c, table, valeurs),
                    DatabaseService::filtrerColonnes(c, table, entiere));
    }
    c.valider();
    return fusion.inserees() + fusion.ecrites();
  } catch (...) {
    c.annuler();
    throw;
  }
}

// An empty document when the body is not JSON.
QJsonDocument decoder(QByteArray corps) {
  QJsonParseError erreur;
  QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
  return erreur.error == QJsonParseError::NoError ? doc : QJsonDocument();
}

struct Fusion {
  QString table;
  QStringList colonnes;
  QJsonArray lignes;
  QString aujourdhui;
  QString idm;
  quint64 depuis = 0;
  int operator()(ConnexionSqlite& c) const {
    return transfertManuelDetail::fusionner(c, table, colonnes, lignes, aujourdhui, idm, depuis);
  }
};

TravailleurBase& travailleur() {
  static TravailleurBase fil;
  return fil;
}

int gEnCours = 0;
}  // namespace transfertManuelDetail

namespace transfertManuel {
using transfertManuelDetail::issue;
using G = IssueTransfert::Genre;

QCoro::Task<IssueTransfert> envoyerTransfert(const MembreTransfert* pm, bool avecPeriode,
                                             PeriodeTransfert p) {
  const MembreTransfert& m = *pm;
  const QString table = QString::fromLatin1(m.table);
  const QString champ = QString::fromLatin1(m.champ);
  const QString toastVide = QString::fromUtf8(m.toastVide);
  const QString succes = QString::fromUtf8(m.succesEnvoi);
  const transfertManuelDetail::Contexte c = transfertManuelDetail::contexte();
  try {
    const ResultatEnvoiManuel r = co_await envoiManuel::envoyer(
        transfertManuelDetail::envoi(table, champ, c, avecPeriode ? &p : nullptr));
    using I = ResultatEnvoiManuel::Issue;
    if (r.issue == I::Rien) co_return transfertManuelDetail::issue(G::Toast, toastVide);
    if (r.issue == I::Envoye) co_return transfertManuelDetail::issue(G::Succes, succes, r.lignes);
    if (r.statutHttp != 0 && r.statutHttp != 200)
      co_return transfertManuelDetail::issue(
          G::Echec, QStringLiteral("Erreur : Exception: Erreur serveur : %1").arg(r.statutHttp));
    if (r.issue == I::Refuse)
      co_return transfertManuelDetail::issue(
          G::Echec, QStringLiteral("Erreur : Exception: ") +
                        (r.message.isEmpty() ? QStringLiteral("Exception") : r.message));
    co_return transfertManuelDetail::issue(G::Echec, QStringLiteral("Erreur : ") + r.message);
  } catch (const std::exception& e) {
    co_return transfertManuelDetail::issue(G::Echec, QStringLiteral("Erreur : ") + texteErreur(e));
  }
}

QCoro::Task<IssueTransfert> recevoirTransfert(const MembreTransfert* pm, bool avecPeriode,
                                              PeriodeTransfert p) {
  const MembreTransfert& m = *pm;
  const QString table = QString::fromLatin1(m.table);
  const QStringList colonnes = QString::fromLatin1(m.colonnes).split(u',');
  const QString succes = QString::fromUtf8(m.succesRecu);
  const transfertManuelDetail::Contexte c = transfertManuelDetail::contexte();
  if (c.idm.isEmpty() || c.idSuc.isEmpty())
    co_return transfertManuelDetail::issue(G::Toast,
                                           QStringLiteral("ID utilisateur ou succursale manquant !"));
  try {
    const quint64 depuis = pull::sequenceAcquittements();
    const ReponseServeur r = co_await ApiHttp::post(
        transfertManuelDetail::chemin("recuperer_", table),
        transfertManuelDetail::champsRecu(c, avecPeriode ? &p : nullptr), horloge::delaiMs(kDelaiRecuMs));
    if (r.statutHttp == 0)
      co_return transfertManuelDetail::issue(G::Echec, QStringLiteral("Erreur : ") + r.texteEchec());
    if (r.statutHttp != 200)
      co_return transfertManuelDetail::issue(G::Echec,
                                             QStringLiteral("Erreur serveur : %1").arg(r.statutHttp));
    // A branch's whole table takes the UI thread too long to decode: a thread of the pool does it.
    QFuture<QJsonDocument> decodage = QtConcurrent::run(&transfertManuelDetail::decoder, r.corps);
    const QJsonDocument doc = co_await std::move(decodage);
    if (!doc.isObject())
      co_return transfertManuelDetail::issue(
          G::Echec, QStringLiteral("Erreur : ") + texteEchecServeur(EchecServeur::ReponseIllisible));
    const QJsonObject o = doc.object();
    const QJsonValue data = o.value(QStringLiteral("data"));
    if (o.value(QStringLiteral("status")).toString() != QLatin1String("success") || data.isUndefined() ||
        data.isNull()) {
      const QJsonValue msg = o.value(QStringLiteral("message"));
      co_return transfertManuelDetail::issue(G::Echec, msg.isUndefined() || msg.isNull()
                                                           ? QStringLiteral("Aucune donnée")
                                                           : msg.toVariant().toString());
    }
    if (!data.isArray()) throw ErreurMeruva(QStringLiteral("type de 'data' invalide : liste attendue"));
    const QJsonArray lignes = data.toArray();
    const QString aujourdhui = horloge::maintenant().date().toString(formatsDate::kJourStocke);
    co_await DatabaseService::instance().database();
    // Named, not a temporary of the co_await expression, which GCC destroys twice.
    QCoro::Task<int> fusion = transfertManuelDetail::travailleur().executer(
        transfertManuelDetail::Fusion{table, colonnes, lignes, aujourdhui, c.idm, depuis});
    const int n = co_await std::move(fusion);
    co_return transfertManuelDetail::issue(G::Succes, succes, n);
  } catch (const std::exception& e) {
    co_return transfertManuelDetail::issue(G::Echec, QStringLiteral("Erreur : ") + texteErreur(e));
  }
}

QCoro::Task<IssueTransfert> envoyer(const MembreTransfert& m, std::optional<PeriodeTransfert> periode) {
  return envoyerTransfert(&m, periode.has_value(), periode.value_or(PeriodeTransfert{}));
}

QCoro::Task<IssueTransfert> recevoir(const MembreTransfert& m, std::optional<PeriodeTransfert> periode) {
  return recevoirTransfert(&m, periode.has_value(), periode.value_or(PeriodeTransfert{}));
}

int enCours() { return transfertManuelDetail::gEnCours; }

QCoro::Task<bool> envoiBiens() {
  const transfertManuelDetail::Contexte c = transfertManuelDetail::contexte();
  ++transfertManuelDetail::gEnCours;
  bool ok = false;
  try {
    const ResultatEnvoiManuel r = co_await envoiManuel::envoyer(
        transfertManuelDetail::envoi(QStringLiteral("biens"), QStringLiteral("biens"), c, nullptr));
    using I = ResultatEnvoiManuel::Issue;
    if (r.issue == I::Rien)
      qInfo().noquote() << QStringLiteral("Exception: Aucune donnée à synchroniser !");
    else if (r.issue == I::Envoye)
      ok = true;
    else if (r.statutHttp != 0 && r.statutHttp != 200)
      qInfo().noquote() << QStringLiteral("Erreur serveur : %1").arg(r.statutHttp);
    else
      qInfo().noquote() << r.message;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Transfert non envoyé : ") + texteErreur(e);
  }
  --transfertManuelDetail::gEnCours;
  co_return ok;
}
}  // namespace transfertManuel
