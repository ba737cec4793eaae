#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QObject>
#include <QString>

class Minuterie;

// Follows one SMS credit payment by mobile money: the request to the account server, then the
// gateway's status every 5 s (never two requests at once) while a countdown runs for 90 s. It owns
// the timers and the transaction; the sheets that use it keep their own texts and state.
class SuiviPaiementSms : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSecondes = 90;
  enum class Echec {
    Connexion,        // no answer, or an answer that is not a JSON object
    Refus,            // `ResponseStatus` other than "Success"; the reason may be empty
    SansTransaction,  // "Success" without a transaction id
  };

  explicit SuiviPaiementSms(QObject* parent);
  ~SuiviPaiementSms() override;

  // Starts a new payment with this request body; answers of an earlier one are dropped.
  void demander(QJsonObject corps);
  // Stops both timers; a status request under way still reports.
  void arreter();
  // Stops and drops every answer under way (the sheet closes).
  void abandonner();

  bool timersActifs() const;
  bool interrogationEnCours() const { return _interrogation; }
  bool termine() const { return _termine; }
  QString transactionId() const { return _transaction; }
  int secondesRestantes() const { return _secondes; }

 Q_SIGNALS:
  void echec(SuiviPaiementSms::Echec genre, const QString& raison);
  // The gateway took the request: the user validates on the phone while the timers run.
  void attente();
  void seconde(int restantes);
  // The countdown reached 0 before a confirmation or a refusal.
  void delaiDepasse();
  // `code` other than "0" and "1"; the message may be empty.
  void enCours(const QString& message);
  void paye(const QString& message);
  void refuse(const QString& message);

 private:
  QCoro::Task<> envoyer(quint64 generation, QJsonObject corps);
  QCoro::Task<> interroger(quint64 generation);
  void tic();
  void sonder();

  Minuterie* _compte = nullptr;
  Minuterie* _sondage = nullptr;
  QString _transaction;
  int _secondes = kSecondes;
  bool _interrogation = false;
  bool _termine = false;
  quint64 _generation = 0;
};
