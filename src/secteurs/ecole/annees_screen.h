#pragma once

#include <QMap>
#include <functional>

#include "secteurs/ecole/liste_ecole_screen.h"

// The school (or academic) years with the pupils who entered in each, and the current year, which
// the firm's server must accept before the device keeps it.
class AnneesScreen : public ListeEcoleScreen {
  Q_OBJECT
 public:
  static const QString kCheminAnnee;  // /meruva/mob/checkanne.php
  static constexpr int kDelaiAnneeMs = 30000;

  explicit AnneesScreen(QWidget* parent = nullptr);

  QString anneeCourante() const { return _anneeCourante; }
  const QMap<QString, int>& comptes() const { return _comptes; }

  void ouvrirAjout() override;
  void ouvrirModification(const Row& ligne) override;
  QCoro::Task<bool> addClass(QString nom, QString code);
  QCoro::Task<> updateClass(qint64 id, QString nom);
  // Asks the server to make that year the current one: true only on the body "success".
  static QCoro::Task<bool> demanderAnneeCourante(QString nom);

 protected:
  QCoro::Task<> lireComptes() override;
  QList<CelluleEcole> cellules(const Row& ligne) const override;
  CarteEcole carte(const Row& ligne) const override;

 private:
  struct Case;
  QCoro::Task<> definirDepuisAjout(Dialogue d, QString nom, QString code, Case c);
  QCoro::Task<> definirDepuisModification(Dialogue d, qint64 id, QString nom, Case c);
  // The year made the current one (the server must accept it), then `ecrire`; the dialog closes after.
  QCoro::Task<> definirPuisEcrire(Dialogue d, QString nom, Case c, std::function<QCoro::Task<bool>()> ecrire);
  int compte(const Row& ligne) const;

  QString _anneeCourante;
  QMap<QString, int> _comptes;
};
