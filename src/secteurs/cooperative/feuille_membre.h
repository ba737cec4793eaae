#pragma once

#include <QDate>
#include <QDialog>
#include <QHash>
#include <functional>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class ImageCliquable;

// The member form as a bottom sheet: the add sheet (no member) or the edit sheet of a member's row.
// It only gathers the fields; the screen saves them through MembresService.
class FeuilleMembre : public QDialog {
 public:
  // `succursales` are the firm's branches; `parDefaut` the one the add sheet starts on.
  FeuilleMembre(QWidget* ecran, Rows succursales, const Row& parDefaut, const Row* membre);

  bool ajout() const { return _ajout; }
  qint64 idMembre() const { return _membre.value(QStringLiteral("id")).toLongLong(); }
  // The fields as MembresService reads them.
  Row formulaire() const;
  QPushButton* valider() const { return _valider; }
  // Marks each mandatory field left empty, brings the first into view; how many were.
  int marquerRequisVides();
  // Sizes the sheet to 90 % of the window's height at its bottom, then shows it.
  void montrer();

  static const QStringList& civilites();
  static const QStringList& typesMembre();
  static const QStringList& typesPiece();

 private:
  QLineEdit* champ(const QString& libelle, const QString& nom, QWidget* parent, QVBoxLayout* col);
  QWidget* paire(QWidget* a, QWidget* b);
  // A read-only field under its label with a button at its right, kept in _champs under `nom`.
  QWidget* champABouton(const QString& libelle, const QString& nom, const QString& texte,
                        QToolButton** bouton);
  QWidget* ligneDate(const QString& libelle, const QString& nom, bool naissance);
  QWidget* ligneChoix(const QString& libelle, const QString& nom, QLineEdit** champ,
                      std::function<void()> ouvrir);
  QWidget* ligneSuggestions(const QString& libelle, const QString& nom, const QString& indice,
                            const QString& colonne);
  QWidget* lignePhoto();
  void choisirDate(bool naissance);
  void choisirDans(const QString& titre, const QString& nom, const QStringList& valeurs,
                   std::function<void(int)> choisi);
  void choisirPhoto();

  bool _ajout;
  Row _membre;
  Rows _succursales;
  QString _civilite;
  QString _typeMembre;
  QString _idSucChoisi;
  QString _photoChoisie;
  QDate _dateNaissance;
  QDate _dateEntree;
  QHash<QString, QLineEdit*> _champs;
  ImageCliquable* _avatar = nullptr;
  QLabel* _legendePhoto = nullptr;
  QPushButton* _valider = nullptr;
};
