/*
 * Declares the widget that holds the currencies and the savings and credit products, lends them
 * out read-only, and takes the choices of a report one after another as strings.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>

#include "core/types.h"

class QLabel;
class QPushButton;

// The members' situation report: a kind, then a currency, then one product or all, and the PDF.
class RecouvrementMembresScreen : public QWidget {
  Q_OBJECT
 public:
  explicit RecouvrementMembresScreen(QWidget* parent = nullptr);

  // The lists are lent by reference and belong to the screen, so a caller that needs one after the
  // screen is gone has to copy it.
  const QStringList& devises() const { return _devises; }
  const Rows& produitsEpargne() const { return _produitsEpargne; }
  const Rows& produitsCredit() const { return _produitsCredit; }
  bool occupe() const { return _occupe; }

  QCoro::Task<> _loadDevises();
  QCoro::Task<> chargerProduits();
  void _showDeviseSelectionModal(const QString& type);
  void _showProduitSelectionModal(const QString& type, const QString& devise);
  // The strings are taken by value: a coroutine's frame then owns them across a suspension,
  // whereas a reference could outlive the caller's argument.
  QCoro::Task<> _generateReport(QString type, QString devise, QString produit, QString iuProduit);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void setOccupe(bool oui);
  void montrerChoix();

  QStringList _devises;
  Rows _produitsEpargne;
  Rows _produitsCredit;
  bool _occupe = false;
  QString _devise;
  QString _produit;
  QString _secteur;
  QPushButton* _epargne = nullptr;
  QPushButton* _credit = nullptr;
  QWidget* _choix = nullptr;
  QLabel* _libelleDevise = nullptr;
  QLabel* _libelleProduit = nullptr;
  QWidget* _voile = nullptr;
};
