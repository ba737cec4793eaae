#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <utility>

#include "core/types.h"
#include "secteurs/ecole/presence_config.h"

// A year's attendance figures against the school calendar, worked out on the device.
struct _StatsAnnee {
  int joursOuvresEcoules = 0;
  int joursPresents = 0;
  int joursAbsents = 0;
  int retardMoyen = 0;  // minutes
  QString mention = QStringLiteral("—");
  int joursOuvresAnnee = 0;
  int moisRestants = 0;
  int joursRestants = 0;
  bool bornesConnues = false;
};

// One child's path over every school year the school enrolled it in: class, status, attendance
// mention and figures, how far the year has gone and its fees, under the school's calendar.
class ParentParcoursScreen : public QWidget {
  Q_OBJECT
 public:
  ParentParcoursScreen(const QString& telephone, const QString& idm, const QString& ecole,
                       const QJsonObject& enfant, QWidget* parent = nullptr);

  QCoro::Task<> _load();
  _StatsAnnee _stats(const QString& annee, const QString& classe) const;

  static _StatsAnnee calculer(const PresenceConfig& calendrier, const Rows& presences, const QString& annee,
                              const QString& classe, const QDateTime& maintenant);
  // Months and days left until `fin`, by calendar arithmetic; never negative.
  static std::pair<int, int> _resteCalendaire(const QDateTime& maintenant, const QDate& fin);
  static std::optional<int> _hm(const QString& texte);
  static QColor _mentionColor(const QString& mention);
  static QString _libFerieVac(const Row& r);

  bool chargement() const { return _loading; }
  QString message() const { return _message; }
  const Rows& inscriptions() const { return _inscriptions; }

 private:
  void redessiner();
  QWidget* _entete();
  QWidget* _calendrierCard();
  QWidget* _anneeCard(const Row& inscription, bool ouverte);
  QWidget* _fraisLigne(const QJsonObject& frais);
  QWidget* _errView();

  QString _telephone, _idm, _ecole;
  QJsonObject _enfant;
  bool _loading = true;
  QString _message;
  Rows _inscriptions, _presences;
  QJsonObject _fraisResume;
  PresenceConfig _calendrier;
  quint64 _demande = 0;
  QWidget* _corps;
  QPointer<QWidget> _vue;
};
