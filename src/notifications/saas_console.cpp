#include "notifications/saas_console.h"

#include "core/horloge.h"

namespace saasConsole {

ChampsFormulaire Filtres::champs() const {
  return {{QStringLiteral("idm_admin"), idmAdmin}, {QStringLiteral("search"), search.trimmed()},
          {QStringLiteral("pays"), pays},          {QStringLiteral("etat"), etat},
          {QStringLiteral("commune"), commune},    {QStringLiteral("sys_debut"), sysDebut},
          {QStringLiteral("sys_fin"), sysFin}};
}

std::optional<qint64> entier(const QJsonValue& valeur) {
  bool ok = false;
  const qint64 n = serveur::texte(valeur).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

QString fmtSys(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::pair<QString, QString> bornesPreset(const QString& preset, const QDate& aujourdhui) {
  const QDate j = aujourdhui;
  QDate debut, fin;
  if (preset == QLatin1String("today")) {
    debut = fin = j;
  } else if (preset == QLatin1String("yesterday")) {
    debut = fin = j.addDays(-1);
  } else if (preset == QLatin1String("2days")) {
    debut = fin = j.addDays(-2);
  } else if (preset == QLatin1String("7days")) {
    debut = j.addDays(-6);
    fin = j;
  } else if (preset == QLatin1String("week")) {
    debut = j.addDays(-(j.dayOfWeek() - 1));
    fin = j;
  } else if (preset == QLatin1String("month")) {
    debut = QDate(j.year(), j.month(), 1);
    fin = j;
  } else {
    return {};
  }
  return {fmtSys(debut), fmtSys(fin)};
}

QCoro::Task<Joignables> joignables(ChampsFormulaire filtres, ChampsFormulaire extra) {
  ChampsFormulaire champs = std::move(filtres);
  champs.append({QStringLiteral("action"), QStringLiteral("joignables")});
  champs.append(extra);
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kChemin, champs,
                                                                       horloge::delaiMs(kDelaiJoignablesMs));
  if (!r.lireJson() || !serveur::status(r.json)) co_return Joignables{};
  co_return Joignables{entier(r.json.value(QStringLiteral("selected"))).value_or(0),
                       entier(r.json.value(QStringLiteral("joignables"))).value_or(0)};
}

LigneJoi ligneAttente() { return {QStringLiteral("Vérification des destinataires…"), GenreJoi::Attente}; }

LigneJoi ligneJoi(const Joignables& j) {
  const qint64 s = j.selected;
  if (s < 0) return {QStringLiteral("Impossible de vérifier les destinataires."), GenreJoi::Inconnu};
  if (s > 1)
    return {QString::number(j.joignables) + QStringLiteral(" sur ") + QString::number(s) +
                QStringLiteral(" destinataire(s) ont l'application et recevront la notification."),
            j.joignables < 1 ? GenreJoi::GroupeVide : GenreJoi::Groupe};
  if (j.joignables >= 1)
    return {QStringLiteral("Ce destinataire a l'application : il recevra la notification."),
            GenreJoi::Joignable};
  return {QStringLiteral("Ce destinataire n'a pas l'application : il ne recevra pas la notification."),
          GenreJoi::Injoignable};
}

namespace {
ResultatEnvoi resultatEnvoiSaas(ReponseServeur& r, bool entreprises) {
  if (!r.lireJson()) return ResultatEnvoi{false, false, QStringLiteral("Connexion impossible.")};
  const QJsonObject& o = r.json;
  if (!serveur::status(o)) {
    const QString message = o.contains(QStringLiteral("message")) ? serveur::message(o) : QString();
    return ResultatEnvoi{false, true, message.isEmpty() ? QStringLiteral("Échec.") : message};
  }
  // A missing count reads 0.
  auto compte = [&o](const QString& cle) {
    return o.contains(cle) ? serveur::texte(o.value(cle)) : QStringLiteral("0");
  };
  QString texte = QStringLiteral("Notification envoyée : ") + compte(QStringLiteral("ok")) +
                  QStringLiteral(" / ") + compte(QStringLiteral("tokens")) + QStringLiteral(" appareil(s)");
  if (entreprises && o.contains(QStringLiteral("entreprises")))
    texte += QStringLiteral(" · ") + serveur::texte(o.value(QStringLiteral("entreprises"))) +
             QStringLiteral(" entreprise(s)");
  return ResultatEnvoi{true, true, texte + QStringLiteral(".")};
}
}  // namespace

QCoro::Task<ResultatEnvoi> envoyer(QString chemin, ChampsFormulaire champs, bool entreprises) {
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(chemin, champs, horloge::delaiMs(kDelaiEnvoiMs));
  co_return resultatEnvoiSaas(r, entreprises);
}

}  // namespace saasConsole
