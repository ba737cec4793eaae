#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "core/serveur_client.h"
#include "core/types.h"

class PresenceConfig;

// The day's attendance of a school: one live row of presences_ecole per pupil and day on a local
// device, the attendance endpoint of the firm's server on an online-only one. Widget-free; the daily
// screen calls it. The clock and the way forms reach the server can be replaced (tests, benchmarks).
// Failures reach the caller as ErreurMeruva carrying the text the screen shows after its prefix.
class PresenceEcoleService {
 public:
  static const QString kEndpoint;  // /meruva/mob/api_ecole_presence_mobile.php
  static constexpr int kDelaiMs = 20000;

  // Who marks, and for which school year; read from the preferences by charger().
  struct Contexte {
    QString idm, idSuc, nom, role, annee;
    bool online = false;
  };
  using Horloge = std::function<QDateTime()>;
  using Poste =
      std::function<QCoro::Task<ReponseServeur>(QString chemin, ChampsFormulaire champs, int delaiMs)>;

  PresenceEcoleService();
  void charger();
  const Contexte& contexte() const { return _ctx; }
  void setContexte(Contexte c) { _ctx = std::move(c); }
  void setHorloge(Horloge h) { _horloge = std::move(h); }
  void setPoste(Poste p) { _poste = std::move(p); }
  void setDelaiMs(int ms) { _delaiMs = ms; }
  QDateTime maintenant() const { return _horloge(); }

  // "PRE", the last 12 digits of the clock in microseconds and a random tail never given twice on
  // this device for those digits.
  QString _genIu() const;
  // The answer object when its status is "success".
  QCoro::Task<QJsonObject> _post(ChampsFormulaire champs) const;

  // "arrivee", "sortie" or "complet" (nothing written). An empty heure takes the clock's time.
  QCoro::Task<QString> _pointer(QString classe, QString matricule, QString nomComplet, QString optiona,
                                QString section, QString sens, QString source, QDate jour, QString heure = {},
                                QString motifSortie = {}, bool prematuree = false) const;
  // Every live record of the pupil that day, in every branch of the firm.
  QCoro::Task<> _deletePresenceEcole(QString matricule, QDate jour) const;

  // The class's pupils with their record of the day, then the records of pupils no longer in it
  // (`ancien` = 1). Empty section and option filter nothing.
  QCoro::Task<Rows> roster(QString classe, QString section, QString optiona, QDate jour) const;
  static Rows _rows(const QJsonValue& data);

  // The live pupil of that code in any branch; none when not found or the lookup failed.
  QCoro::Task<std::optional<Row>> apprenantParCode(QString code) const;
  static QString nomAffiche(const Row& apprenant);

  // The guardian notice: the answer's `notif`, none when there is none or the post failed (silent).
  QCoro::Task<std::optional<QJsonObject>> notifierPresence(QString fait, QString heure, QString matricule,
                                                           QDate jour, bool sms) const;
  // What the screen says of a notice: the text and whether it is good news.
  static std::pair<QString, bool> texteNotification(const QJsonObject& notif);
  static QString _faitLabel(const QString& fait, const QString& heure);

  // Months and days from one date to a later one, a day past a month's end rolling into the next.
  static std::pair<int, int> _resteCalendaire(QDate de, QDate a);
  static QString texteReste(QDate de, QDate a);

  // How far the school year has gone on `aujourdhui`: none without both bounds or without a school day.
  struct CarteAnnee {
    int total = 0, parcourus = 0, restants = 0;
    int pourcent = 0;
    double ratio = 0;
    QString ligne;  // "Année scolaire terminée", "Année pas encore commencée" or "Il reste ..."
  };
  static std::optional<CarteAnnee> carteAnnee(const PresenceConfig& config, const QString& annee,
                                              const QString& classe, QDate aujourdhui);

 private:
  QString marquerLocal(const QString& classe, const QString& matricule, const QString& nomComplet,
                       const QString& optiona, const QString& section, bool sortie, const QString& source,
                       const QString& d, const QString& t, const QString& motifSortie, const QString& precoce,
                       const QDateTime& now, const QString& iu) const;
  // The pupil's live row of that day, in every branch of the firm.
  Rows lignesDuJour(const QString& matricule, const QString& d) const;
  Rows rosterLocal(const QString& classe, const QString& section, const QString& optiona,
                   const QString& d) const;

  Contexte _ctx;
  Horloge _horloge;
  Poste _poste;
  int _delaiMs = kDelaiMs;
};
