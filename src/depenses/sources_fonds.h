#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// Where an expense of the exchange sector is paid from: the cashier's own till or one of the
// firm's treasury accounts, each with its balance per currency. Labels are what the form offers
// and what the expense stores as its mode; the account behind a label is kept by its iu.
class SourcesFonds {
 public:
  static const QString kSecteur;  // "CHANGE ET MOBILE MONEY"
  static const QString kEspeces;  // "Espèces (ma caisse)"
  static bool secteurChange();
  // "USD", "FC", "FCFA", "EUR" and the firm's currency, once each.
  static QStringList devisesEspeces();

  struct Refus {
    QString texte;
    int dureeMs = 4000;
  };

  // Reloads; gives the loaded flag (off outside the sector, without accounts, or on a failure).
  QCoro::Task<bool> charger();
  bool charge() const { return _charge; }
  const QStringList& modes() const { return _modes; }
  // The account iu of a label; empty for the till and for any other label.
  QString compteDe(const QString& mode) const { return _comptes.value(mode); }
  const QMap<QString, QMap<QString, double>>& soldes() const { return _soldes; }
  // "Disponible : <balance> <currency>", or empty when there is no line to show.
  QString _soldeSourceTexte(const QString& source, const QString& devise) const;

  static QCoro::Task<QMap<QString, double>> _soldesEspeces();
  // The check before an expense is recorded: nothing, or the refusal to show.
  static QCoro::Task<std::optional<Refus>> verifier(QString compteIu, QString mode, QString devise,
                                                    QString idSuc, double montant);
  // The debit of an expense about to be recorded (its iu as reference, the label "Dépense <motif>"):
  // what it draws on the firm's ceiling of its till or account, asked before the write, and the write
  // on the caller's transaction. Nothing of either when the source records nothing.
  struct Debit {
    QList<plafonds::Demande> tirages;
    std::function<void(Executor&)> poser;
  };
  static Debit debit(Executor& executor, const QString& compteIu, const Row& depense);
  // Cancels the till's movements of a cancelled expense.
  static QCoro::Task<> annuler(QString reference);
  // Online, the debit and the cancellation (the till's and the accounts') as steps of the expense's own
  // call, each naming its endpoint.
  static QCoro::Task<QList<ChampsFormulaire>> etapesDebit(QString compteIu, Row depense);
  static QList<ChampsFormulaire> etapesAnnulation(const QString& reference);

 private:
  bool _charge = false;
  QStringList _modes;
  QMap<QString, QString> _comptes;
  QMap<QString, QMap<QString, double>> _soldes;
};
