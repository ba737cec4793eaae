#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

#include "core/types.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Edits one bank member in a sheet over the register; it never creates one and writes only locally.
class MemberFormSheet : public QDialog {
  Q_OBJECT
 public:
  MemberFormSheet(Row membre, QString idm, QString idsuc, std::function<void()> recharger, QWidget* parent);

  // The distinct values of `colonne` among the live members of the firm and branch holding `texte`.
  static QStringList rechercherColonne(const QString& colonne, const QString& texte, const QString& idm,
                                       const QString& idsuc);

  QLineEdit* champ(const QString& nom) const;
  QComboBox* choix(const QString& nom) const;
  std::optional<QDate> dateNaissance() const { return _dateNaissance; }
  void setDateNaissance(std::optional<QDate> d);
  QCoro::Task<> selectDate();
  // Validates and writes; false when the form stays open.
  bool save();

 private:
  QLineEdit* texte(const QString& nom, const QString& libelle, const QString& colonne);
  QComboBox* liste(const QString& nom, const QString& libelle, const QStringList& affiches,
                   const QStringList& valeurs, const QString& colonne);
  void suggestions(const QString& nom, const QString& libelle, const QString& colonne);
  void ajouter(const QString& libelle, QWidget* w);

  Row _membre;
  QString _idm;
  QString _idsuc;
  std::function<void()> _recharger;
  QHash<QString, QLineEdit*> _champs;
  QHash<QString, QComboBox*> _choix;
  QHash<QString, QString> _valeursChoix;  // kept as stored until the user picks an entry
  std::optional<QDate> _dateNaissance;
  QPushButton* _date = nullptr;
  class QVBoxLayout* _colonne = nullptr;
};
