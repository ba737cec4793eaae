#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include "guide/guide_widgets.h"

class QLineEdit;
class QVBoxLayout;

// Lower case with the accents of French folded; every other character stays.
QString _plat(const QString& texte);
// The categories whose flat name holds the flat trimmed filter, by flat name; all for no filter.
QList<QJsonObject> categoriesFiltrees(const QList<QJsonObject>& categories, const QString& filtre);

// Every non-empty category of the guide, by name under its initial, with a filter field.
class _ToutesCategoriesMeruva : public QWidget {
 public:
  _ToutesCategoriesMeruva(QList<QJsonObject> categories, RappelsGuide rappels, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void redessiner();

  QList<QJsonObject> _categories;
  RappelsGuide _rappels;
  QString _filtre;
  QLineEdit* _champ = nullptr;
  QWidget* _liste = nullptr;
  bool _premiereFois = true;
  bool _redessinPrevu = false;
};

// One category's lessons, by title. Each lesson is a map: id, titre, type (of its medium), sousTitre.
class PageCategorieMeruva : public QWidget {
 public:
  PageCategorieMeruva(const QString& nom, QVariantList lecons, RappelsGuide rappels,
                      QWidget* parent = nullptr);
};
