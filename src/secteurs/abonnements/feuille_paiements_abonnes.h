#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>

#include "core/types.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"

class Anneau;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The payments of a period, of one subscriber or of the whole branch: what was taken per currency,
// one card per payment with its reprint and, for an administrator, its deletion.
class FeuillePaiementsAbonnes : public QDialog {
  Q_OBJECT
 public:
  // An empty subscriber lists every payment of the branch.
  FeuillePaiementsAbonnes(Row abonne, paiementsAbonnes::Contexte c, bool admin, QWidget* parent = nullptr);

  bool chargement() const { return _chargement; }
  const Rows& lignes() const { return _lignes; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  // A new period, then the list read again.
  void setPeriode(const QDate& debut, const QDate& fin);
  QCoro::Task<> charger();
  // The question, then the deletion; true when the payment was deleted.
  QCoro::Task<bool> supprimer(Row vente);

 Q_SIGNALS:
  void reimprimer(const Row& vente);
  // Services came back to pending.
  void paiementSupprime();

 private:
  QCoro::Task<> choisirDate(bool debut);
  void dessiner();
  QWidget* carte(const Row& vente);

  Row _abonne;
  paiementsAbonnes::Contexte _c;
  bool _admin;
  QDate _debut;
  QDate _fin;
  Rows _lignes;
  bool _chargement = false;
  quint64 _demande = 0;
  QPushButton* _du = nullptr;
  QPushButton* _au = nullptr;
  Anneau* _anneau = nullptr;
  QHBoxLayout* _totaux = nullptr;
  QLabel* _vide = nullptr;
  QVBoxLayout* _cartes = nullptr;
};
