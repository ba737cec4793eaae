#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

class BoutonOccupe;

// The document screen of a validated purchase order: prints it at once on the document printer,
// then prints it again on demand or goes back to a new basket. Without values it prints the order
// the validation handed over through the preference store.
class ImprimerBonScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ImprimerBonScreen(QWidget* parent = nullptr);
  ~ImprimerBonScreen() override;

  int impressionsTerminees() const { return _impressions; }
  QCoro::Task<> _openPrintDialog();

 Q_SIGNALS:
  void impressionTerminee();

 protected:
  struct Commande {
    QString numero;
    QString fournisseur;
  };
  ImprimerBonScreen(std::optional<Commande> commande, const QString& nom, QWidget* parent);

 private:
  std::optional<Commande> _commande;
  BoutonOccupe* _imprimer = nullptr;
  bool _enCours = false;
  int _impressions = 0;
};

// The duplicate of an order chosen in the history, with that order's number and supplier.
class ImprimerBonEncoreScreen : public ImprimerBonScreen {
  Q_OBJECT
 public:
  ImprimerBonEncoreScreen(const QString& numero, const QString& fournisseur, QWidget* parent = nullptr);
};
