#include "depenses/entree_caisse_envoi.h"

#include <QDebug>

#include "core/formats_date.h"
#include "core/preferences_store.h"

namespace entreeCaisseEnvoi {
// Outside an anonymous namespace: a coroutine frame holds it.
struct Compte {
  static inline int enCours = 0;
  Compte() { ++enCours; }
  ~Compte() { --enCours; }
  Compte(const Compte&) = delete;
  Compte& operator=(const Compte&) = delete;
};

namespace {

EnvoiManuel envoi(const QString& table, const QString& condition, QDate debut, QDate fin,
                  const QString& chemin, const QString& champ) {
  const PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idsuc = p.texte(QStringLiteral("idsuc"));
  EnvoiManuel e;
  e.table = table;
  e.selection = QStringLiteral("idm = ? AND id_suc = ?") + condition +
                QStringLiteral(" AND date_operation BETWEEN ? AND ?");
  e.arguments = {idm, idsuc, debut.toString(formatsDate::kJourStocke),
                 fin.toString(formatsDate::kJourStocke)};
  e.chemin = chemin;
  e.champ = champ;
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("idsuc"), idsuc}};
  e.tranche = 0;
  e.delaiMs = kDelaiMs;
  return e;
}

void journaliser(const ResultatEnvoiManuel& r) {
  if (r.issue == ResultatEnvoiManuel::Issue::Refuse)
    qInfo().noquote() << r.texteRefus();
  else if (r.issue == ResultatEnvoiManuel::Issue::Echec)
    qInfo().noquote() << QStringLiteral("Erreur envoi : ") + r.message;
}
}  // namespace

QCoro::Task<ResultatEnvoiManuel> envoiEntreecaisse(QDate debut, QDate fin) {
  const Compte compte;
  const ResultatEnvoiManuel r =
      co_await envoiManuel::envoyer(envoi(QStringLiteral("approvisionner_caisse"), QString(), debut, fin,
                                          kCheminEntrees, QStringLiteral("approvisionnements")));
  journaliser(r);
  co_return r;
}

QCoro::Task<ResultatEnvoiManuel> envoiSoldeCaisse(QDate debut, QDate fin) {
  const Compte compte;
  const ResultatEnvoiManuel r =
      co_await envoiManuel::envoyer(envoi(QStringLiteral("solde_caisse"), QStringLiteral(" AND etat = 'no'"),
                                          debut, fin, kCheminSoldes, QStringLiteral("soldes")));
  journaliser(r);
  co_return r;
}

QString messageEntrees(const ResultatEnvoiManuel& r) {
  if (r.issue == ResultatEnvoiManuel::Issue::Rien)
    return QStringLiteral("Aucune donnée à synchroniser pour cette période !");
  if (r.envoye()) return QStringLiteral("Entrées caisse synchronisées avec succès !");
  return QString();
}

QString messageSoldes(const ResultatEnvoiManuel& r) {
  if (r.issue == ResultatEnvoiManuel::Issue::Rien)
    return QStringLiteral("Aucun solde caisse à synchroniser pour cette période !");
  if (r.envoye()) return QStringLiteral("Solde caisse synchronisé avec succès !");
  return QString();
}

int envoisEnCours() { return Compte::enCours; }
}  // namespace entreeCaisseEnvoi
