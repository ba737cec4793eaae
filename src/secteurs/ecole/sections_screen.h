#pragma once

#include <QMap>

#include "secteurs/ecole/liste_ecole_screen.h"

// The school's sections, top of its structure, with the pupils of each.
class SectionsScreen : public ListeEcoleScreen {
  Q_OBJECT
 public:
  explicit SectionsScreen(QWidget* parent = nullptr);

  const QMap<QString, int>& comptes() const { return _comptes; }

  void ouvrirAjout() override;
  void ouvrirModification(const Row& ligne) override;
  QCoro::Task<bool> addClass(QString nom, QString code);
  QCoro::Task<> updateClass(qint64 id, QString iu, QString nom);

 protected:
  QCoro::Task<> lireComptes() override;
  void echecComptes(const QString& texte) override;
  void echecChargement(const QString& texte) override;
  QList<CelluleEcole> cellules(const Row& ligne) const override;
  CarteEcole carte(const Row& ligne) const override;
  QCoro::Task<> supprimerLigne(Row ligne) override;

 private:
  int compte(const Row& ligne) const {
    return _comptes.value(ligne.value(QStringLiteral("code")).toString(), 0);
  }
  QMap<QString, int> _comptes;
};
