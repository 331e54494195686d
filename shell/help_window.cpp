/*
 * Holds the help text as one HTML template and shows it in a dialog between a banner and a close
 * button. The constructor runs setup_ui, which asks document() for the page; document() sends the
 * template through tronvel::document_page, where the marks become settings. The browser parses
 * that HTML into a QTextDocument, and mend_cut_characters then corrects the formats of that
 * document in place, so it has to come after setHtml. The widgets are children of the dialog and
 * are destroyed with it.
 */
#include "shell/help_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "shell/document_page.h"
#include "widgets/button_style.h"

namespace {

// The settings are put in where the {{...}} marks stand; the marks cannot
// clash with the text, which has no braces outside the style block.
const char* const HELP_TEMPLATE = R"html(<style>
body { font-family: Arial, sans-serif; }
h1 { color: #1976D2; font-size: 28px; text-align: center; margin: 20px 0; border-bottom: 3px solid #1976D2; padding-bottom: 10px; }
h2 { color: #1976D2; margin-top: 25px; margin-bottom: 15px; border-bottom: 2px solid #1976D2; padding-bottom: 5px; font-size: 20px; }
h3 { color: #2E7D32; margin-top: 20px; margin-bottom: 10px; font-size: 18px; }
h4 { color: #F57C00; margin-top: 15px; margin-bottom: 8px; font-size: 16px; }
ul, ol { margin-top: 5px; margin-bottom: 15px; }
li { margin-bottom: 8px; }
table { border-collapse: collapse; width: 100%; margin: 15px 0; background: white; }
th { background-color: #1976D2; color: white; padding: 10px; text-align: left; font-size: 14px; }
td { border: 1px solid #ddd; padding: 10px; vertical-align: top; }
.note { background-color: #fff3cd; border-left: 6px solid #ffc107; padding: 15px; margin: 15px 0; border-radius: 0 8px 8px 0; }
.success { background-color: #d4edda; border-left: 6px solid #28a745; padding: 15px; margin: 15px 0; border-radius: 0 8px 8px 0; }
.info { background-color: #e8f0fe; border-left: 6px solid #1976D2; padding: 15px; margin: 15px 0; border-radius: 0 8px 8px 0; }
.module-card { background: #f8f9fa; border: 1px solid #1976D2; border-radius: 8px; padding: 15px; margin: 10px 0; }
.game-card { background: #f0f0f0; border: 2px solid #FFA000; border-radius: 8px; padding: 15px; margin: 10px 0; }
.badge { display: inline-block; padding: 3px 8px; border-radius: 4px; color: white; font-weight: bold; font-size: 12px; margin-right: 5px; }
.badge-blue { background-color: #1976D2; }
.badge-green { background-color: #2E7D32; }
.badge-orange { background-color: #F57C00; }
.badge-gold { background-color: #FFA000; }
kbd { background-color: #f5f5f5; border: 1px solid #ccc; border-radius: 3px; padding: 2px 5px; font-family: monospace; }
</style>

<h1>🚛 ТРОНВЕЛ v0.3.0</h1>

<div class="info">
<b>🎯 О ПРОГРАММЕ</b><br>
<b>Тронвел</b> — это профессиональный сборник калькуляторов для автоперевозчиков,
дополненный играми для приятного времяпрепровождения в ожидании загрузки/разгрузки.
Программа построена по модульному принципу — вы сами решаете, какие инструменты вам нужны.</div>

<h2>📋 СОДЕРЖАНИЕ</h2>
<ul>
<li><a href="#modules">🧮 КАЛЬКУЛЯТОРЫ (основные модули)</a></li>
<li><a href="#games">🎮 ИГРЫ (для отдыха)</a></li>
<li><a href="#history">💾 СОХРАНЕНИЕ РЕЗУЛЬТАТОВ</a></li>
<li><a href="#export">📊 ЭКСПОРТ В EXCEL</a></li>
<li><a href="#messenger">📤 ОТПРАВКА В MESSENGER</a></li>
<li><a href="#hotkeys">⌨️ ГОРЯЧИЕ КЛАВИШИ</a></li>
<li><a href="#changelog">🔄 ИСТОРИЯ ИЗМЕНЕНИЙ</a></li>
<li><a href="#author">👨💻 О РАЗРАБОТЧИКЕ</a></li>
</ul>

<h2 id="modules">🧮 КАЛЬКУЛЯТОРЫ (ОСНОВНЫЕ МОДУЛИ)</h2>
<p>Все калькуляторы сохраняют результаты в историю, поддерживают избранное, экспорт в Excel и копирование в Messenger.</p>

<div class="module-card">
<h3>🚛 Вельтран <span class="badge badge-blue">ОСНОВНОЙ</span></h3>
<p><b>Назначение:</b> Быстрый расчёт прибыли рейса с учётом всех основных параметров.</p>
<h4>📌 ВОЗМОЖНОСТИ:</h4>
<ul>
<li>✅ <b>Маршрут:</b> Учитывает базу/гараж (база→А + А→Б + Б→база) или только А→Б</li>
<li>✅ <b>Несколько рейсов:</b> Автоматически умножает всё на количество рейсов</li>
<li>✅ <b>Пересчёт груза:</b> Мерилан по плотности прямо в калькуляторе</li>
<li>✅ <b>Топливо:</b> Детальный расчет с обраткой или упрощенный</li>
<li>✅ <b>Водитель:</b> Показывает ДВА варианта зарплаты одновременно (% и фикс)</li>
<li>✅ <b>Суточные:</b> Только за дни (исправлено, без умножения на рейсы)</li>
<li>✅ <b>Тарифы:</b> Сравнение трёх вариантов с подсветкой лучшего</li>
<li>✅ <b>Рентабельность:</b> Автоматический расчет в процентах</li>
</ul>
<h4>📐 ФОРМУЛЫ РАСЧЕТА:</h4>
<table>
<tr><th>Параметр</th><th>Формула</th></tr>
<tr><td>За тонну</td><td>тонны × ставка</td></tr>
<tr><td>За тонно-км</td><td>тонны × расстояние А→Б × ставка <b>(без деления на 1000!)</b></td></tr>
<tr><td>Почасовая</td><td>часы × ставка</td></tr>
<tr><td>Топливо (с базой)</td><td>база→А + (А→Б × рейсы) + Б→база + (рейсы-1) × (Б→А)</td></tr>
<tr><td>Топливо (без базы)</td><td>А→Б × рейсы</td></tr>
</table>
<div class="note">
<b>💡 ПРИМЕР:</b> Щебень 75 т (3 рейса), маршрут Карьер→Арти с базой в Красноуфимске.
Программа покажет все три тарифа, два варианта зарплаты и подсветит самый прибыльный.</div></div>

<div class="module-card">
<h3>📦 Мерилан <span class="badge badge-green">ПЕРЕСЧЕТ</span></h3>
<p><b>Назначение:</b> Пересчёт объёма сыпучих грузов в массу по плотности и обратно.</p>
<h4>📌 ВОЗМОЖНОСТИ:</h4>
<ul>
<li>✅ Встроенный справочник плотностей для 18 материалов (щебень, песок, гравий, керамзит и др.)</li>
<li>✅ Ручной ввод плотности для любых других материалов</li>
<li>✅ Пересчёт в обе стороны: кубы → тонны и тонны → кубы</li>
<li>✅ Локальная история последних 10 расчётов</li>
<li>✅ Копирование результата в буфер обмена одним кликом</li>
<li>✅ Автоматическое форматирование больших чисел (с разделителями)</li>
</ul>
<h4>📐 ФОРМУЛЫ:</h4>
<table>
<tr><th>Направление</th><th>Формула</th></tr>
<tr><td>Кубы → Тонны</td><td>объём (м³) × плотность (т/м³)</td></tr>
<tr><td>Тонны → Кубы</td><td>масса (т) ÷ плотность (т/м³)</td></tr>
</table>
<h4>📊 ТАБЛИЦА ПЛОТНОСТЕЙ:</h4>
<table>
<tr><th>Материал</th><th>Плотность (т/м³)</th></tr>
<tr><td>Щебень гранитный (5-20)</td><td>1.47</td></tr>
<tr><td>Щебень гранитный (20-40)</td><td>1.38</td></tr>
<tr><td>Песок строительный (сухой)</td><td>1.44</td></tr>
<tr><td>Песок речной (влажный)</td><td>1.65</td></tr>
<tr><td>Керамзит</td><td>0.45</td></tr>
<tr><td>Цемент (насыпной)</td><td>1.30</td></tr>
</table></div>

<div class="module-card">
<h3>🛣️ Тарисвел <span class="badge badge-blue">СРАВНЕНИЕ</span></h3>
<p><b>Назначение:</b> Сравнение четырёх методик расчёта стоимости перевозки для выбора максимально выгодной.</p>
<h4>📌 ВОЗМОЖНОСТИ:</h4>
<ul>
<li>✅ Сравнивает тарифы: за тонну, за тонно-км, почасовой, за километр</li>
<li>✅ Автоматически сортирует от самой дешёвой к самой дорогой</li>
<li>✅ Подсвечивает самым дешёвый <span style="color: #b02a37;">🔴 (невыгодный)</span> и самый дорогой <span style="color: #2e7d32;">🟢 (выгодный)</span></li>
<li>✅ Показывает разницу в стоимости между вариантами</li>
<li>✅ Даёт текстовую рекомендацию по выбору</li>
<li>✅ Исправлен расчет тонно-км (без деления на 1000)</li>
</ul>
<h4>📐 ФОРМУЛЫ (ИСПРАВЛЕНЫ):</h4>
<table>
<tr><th>Тариф</th><th>Формула</th></tr>
<tr><td>За тонну</td><td>вес (т) × ставка (₽/т)</td></tr>
<tr><td>За тонно-км</td><td>вес (т) × расстояние (км) × ставка (₽/т/км) - <b>без деления!</b></td></tr>
<tr><td>Почасовая</td><td>время (ч) × ставка (₽/ч)</td></tr>
<tr><td>За километр</td><td>расстояние (км) × ставка (₽/км)</td></tr>
</table>
<div class="success">
<b>✅ ПРАВИЛЬНО:</b> 20 т × 700 км × 3.5 ₽ = 49 000 ₽<br>
<b>❌ НЕПРАВИЛЬНО:</b> (20 т × 700 км × 3.5 ₽) / 1000 = 49 ₽</div></div>

<div class="module-card">
<h3>⛽ Дизорат <span class="badge badge-orange">УЧЕТ</span></h3>
<p><b>Назначение:</b> Двойной расчет топлива: прогноз на маршрут и анализ фактического расхода.</p>
<h4>📌 ВОЗМОЖНОСТИ:</h4>
<ul>
<li>✅ <b>Прогноз:</b> Расчет топлива и денег на маршрут по норме</li>
<li>✅ <b>Факт:</b> Анализ реального расхода по чекам с отклонением от нормы</li>
<li>✅ Подробный экспорт в Excel с двумя блоками</li>
<li>✅ Копирование в Messenger с детальной расшифровкой</li>
<li>✅ Автоматический расчет перерасхода/экономии</li>
</ul>
<h4>📊 ПРИМЕР АНАЛИЗА:</h4>
<table>
<tr><th>Показатель</th><th>Прогноз</th><th>Факт</th><th>Отклонение</th></tr>
<tr><td>Расход</td><td>30.0 л/100км</td><td>35.2 л/100км</td><td><span style="color: #C41E3A;">+5.2 л (перерасход)</span></td></tr>
<tr><td>Стоимость</td><td>1 860 ₽</td><td>2 182 ₽</td><td><span style="color: #C41E3A;">+322 ₽</span></td></tr>
</table></div>

<div class="module-card">
<h3>📊 Ордиум <span class="badge badge-blue">АНАЛИТИКА</span></h3>
<p><b>Назначение:</b> Оценка эффективности маршрутов по методике Уральского федерального университета.</p>
<h4>📌 ВОЗМОЖНОСТИ:</h4>
<ul>
<li>✅ Учитывает базовую плотность регионов (встроенный справочник УрФУ)</li>
<li>✅ Анализирует количество заказов, вес, километраж и конкуренцию</li>
<li>✅ Текстовая карта плотности с визуализацией</li>
<li>✅ Подробные рекомендации по каждому маршруту</li>
<li>✅ Можно вводить свои регионы (плотность 50%)</li>
</ul>
<h4>📊 ИНТЕРПРЕТАЦИЯ:</h4>
<table>
<tr><th>Плотность</th><th>Уровень</th><th>Рекомендация</th></tr>
<tr><td>80-100%</td><td><span style="color: #2E7D32;">🟢 ВЫСОКАЯ</span></td><td>Увеличить частоту рейсов, добавить точки</td></tr>
<tr><td>40-79%</td><td><span style="color: #F57C00;">🟡 СРЕДНЯЯ</span></td><td>Искать обратные загрузки</td></tr>
<tr><td>0-39%</td><td><span style="color: #C41E3A;">🔴 НИЗКАЯ</span></td><td>Сменить направление или кооперироваться</td></tr>
</table></div>

<h2 id="games">🎮 ИГРЫ (ДЛЯ ОТДЫХА)</h2>
<p>Чтобы скоротать время в ожидании загрузки/разгрузки или просто отдохнуть между расчетами.</p>

<div class="game-card">
<h3>🎯 Флотиса <span class="badge badge-gold">ИГРА</span></h3>
<p><b>Описание:</b> Классическая игра с умным ИИ и тремя уровнями сложности.</p>
<h4>🚢 КОРАБЛИ:</h4>
<ul>
<li>1 корабль (4 клетки) ■■■■</li>
<li>2 корабля (3 клетки) ■■■</li>
<li>3 корабля (2 клетки) ■■</li>
<li>4 корабля (1 клетка) ■</li>
</ul>
<h4>🤖 УРОВНИ СЛОЖНОСТИ:</h4>
<table>
<tr><th>Уровень</th><th>Как играет компьютер</th></tr>
<tr><td>🟢 Легкий</td><td>Случайные выстрелы</td></tr>
<tr><td>🟡 Сложный</td><td>Ищет вокруг попаданий</td></tr>
<tr><td>🔴 Супер-сложный</td><td>Анализирует направление, использует тепловую карту</td></tr>
</table>
<h4>🎨 ОБОЗНАЧЕНИЯ:</h4>
<ul>
<li><span style="color: #2C3E50;">🟦</span> Свой корабль</li>
<li><span style="color: #C41E3A;">💥</span> Попадание</li>
<li><span style="color: #8B0000;">💀</span> Потопленный корабль</li>
<li><span style="color: #666;">•</span> Промах</li>
</ul></div>

<div class="game-card">
<h3>🎲 Картуна <span class="badge badge-gold">ИГРА</span></h3>
<p><b>Описание:</b> Карточная игра для дальнобойщиков (упрощенный Blackjack).</p>
<h4>🃏 ЗНАЧЕНИЕ КАРТ:</h4>
<table>
<tr><th>Карта</th><th>Очки</th></tr>
<tr><td>2-10</td><td>по номиналу</td></tr>
<tr><td>Валет</td><td>2</td></tr>
<tr><td>Дама</td><td>3</td></tr>
<tr><td>Король</td><td>4</td></tr>
<tr><td>Туз</td><td>11</td></tr>
</table>
<h4>🎮 ПРАВИЛА:</h4>
<ul>
<li>Цель: набрать 21 очко или как можно ближе</li>
<li>Перебор (&gt;21) — проигрыш</li>
<li>Дилер берет до 17 очков</li>
<li>Кнопка "ЕЩЁ" — взять карту, "ХВАТИТ" — закончить ход</li>
</ul></div>

<h2 id="history">💾 СОХРАНЕНИЕ РЕЗУЛЬТАТОВ</h2>
<h3>⭐ ИЗБРАННОЕ</h3>
<p>В каждом калькуляторе есть кнопка <b>⭐ В избранное</b>. Сохраненные расчеты отображаются на главной и доступны для быстрого открытия двойным кликом.</p>
<h3>📜 ИСТОРИЯ</h3>
<p>Все расчеты автоматически попадают в историю ТОЛЬКО после нажатия кнопки "Рассчитать" или "⭐ В избранное". Промежуточные изменения полей не сохраняются.</p>
<p><b>Меню:</b> Файл → Вся история (или кнопка на главной)</p>

<h2 id="export">📊 ЭКСПОРТ В EXCEL</h2>
<p><b>Доступно два варианта:</b></p>
<ul>
<li><b>Вся история:</b> Файл → Экспорт истории в Excel (два листа: "История расчётов" и "Избранное")</li>
<li><b>Текущий расчет:</b> В каждом калькуляторе есть кнопка "📊 Экспорт в Excel" для детального отчета с цветовой индикацией</li>
</ul>
<div class="note">
<b>📌 Требуется библиотека {{LIBRARY}}:</b> {{INSTALL}}</div>

<h2 id="messenger">📤 ОТПРАВКА В MESSENGER</h2>
<p>Кнопка <b>📋 Копировать в Max</b> (или <b>📋 Копировать таблицу</b>) формирует красивое сообщение с результатами и копирует в буфер обмена.</p>
<div class="success">
<b>✅ ПРИМЕР СООБЩЕНИЯ (Вельтран):</b><br>
🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА<br>
📅 14.03.2026 15:30<br>
📍 Маршрут: Малодегтярский Карьер → Арти<br>
📦 Груз: Щебень, 75.0 т (3 рейса)<br>
⛽ Топливо: 16,740 ₽<br>
💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 207,000.00 ₽ (почасовой тариф)</div>

<h2 id="hotkeys">⌨️ ГОРЯЧИЕ КЛАВИШИ</h2>
<table>
<tr><th>Комбинация</th><th>Действие</th></tr>
<tr><td><kbd>Ctrl+Q</kbd></td><td>Выход из программы</td></tr>
<tr><td><kbd>F1</kbd></td><td>Открыть справку</td></tr>
<tr><td><kbd>Ctrl+C</kbd></td><td>Копировать результат (в калькуляторах)</td></tr>
</table>

<h2 id="changelog">🔄 ИСТОРИЯ ИЗМЕНЕНИЙ</h2>
<table>
<tr><th>Версия</th><th>Что нового</th></tr>
<tr><td>0.3.0</td><td>✅ Полностью переработана логика Вельтран<br>✅ Исправлен расчет тонно-километров (убрано деление на 1000)<br>✅ Добавлено сравнение двух вариантов зарплаты водителя<br>✅ Исправлен расчет суточных (только за дни)<br>✅ Добавлен экспорт в Excel из модуля<br>✅ Добавлены игры: Флотиса, Картуна<br>✅ Добавлен модуль Ордиум<br>✅ Обновлена подробная справка</td></tr>
<tr><td>0.2.0</td><td>✅ Добавлены модули "Мерилан" и "Тарисвел"<br>✅ Добавлено избранное и история</td></tr>
<tr><td>0.1.0</td><td>✅ Первый релиз с базовым функционалом</td></tr>
</table>

<h2 id="author">👨💻 О РАЗРАБОТЧИКЕ</h2>
<table>
<tr><td><b>Разработчик:</b></td><td>{{DEVELOPER}}</td></tr>
<tr><td><b>Сайт:</b></td><td><a href="{{SITE_URL}}">{{SITE}}</a></td></tr>
<tr><td><b>Группа ВК:</b></td><td><a href="{{COMMUNITY_URL}}">{{COMMUNITY}}</a></td></tr>
<tr><td><b>Поддержка:</b></td><td>{{SUPPORT}}</td></tr>
</table>

<div class="info">
<b>📢 ВАЖНО!</b> Программа постоянно развивается. Если у вас есть идеи по улучшению
или вы нашли ошибку — напишите в группу ВК или на сайт. Ваши отзывы помогают делать Тронвел лучше!</div>)html";

// The rich-text reader puts a heading's anchor on its first UTF-16 unit only,
// which cuts a leading emoji in two and draws it as two broken glyphs. The
// second half gets the same anchor, so that the character stays whole.
void mend_cut_characters(QTextDocument* doc) {
    // The cuts are gathered first and mended afterwards, because changing a format regroups the
    // very fragments the loops below walk over. The second pass changes formats only and neither
    // adds nor removes characters, so the positions noted here stay right however many cuts are
    // mended before them.
    QList<QPair<int, QTextCharFormat>> cuts;  // position of the second half, format of the first
    // Headings, list items and the text in table cells all arrive as blocks, so the whole document
    // is searched and not just the headings that carry an anchor. The block after the last one is
    // invalid, which ends the loop.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of characters that share one format. A heading that starts with 🧮
        // and has an id is read as two runs: its first UTF-16 unit with the anchor, then the other
        // half of the emoji and the rest of the text without it.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString text = fragment.text();
            // An uncut pair ends in its low half, so a high surrogate at the end of a run means
            // that its partner opens the next run. The check for empty text guards the size() - 1
            // index. If the first run sits at position 100 and is one unit long, 100 + 1 = 101 is
            // noted together with the format of the unit at 100.
            if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
                cuts.append({fragment.position() + fragment.length(), fragment.charFormat()});
        }
    }
    for (const auto& [position, format] : cuts) {
        QTextCursor cursor(doc);
        cursor.setPosition(position);
        // Selects exactly one UTF-16 unit, the second half: for a noted 101 the anchor stays at
        // 101 and the cursor moves to 102. A wider selection would spread the heading's anchor
        // over the text after the emoji.
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        // setCharFormat replaces the whole format, where mergeCharFormat would only add properties
        // to it. Both halves then have equal formats and fall into one run, so the pair is drawn
        // as one glyph.
        cursor.setCharFormat(format);
    }
}

}  // namespace

// The window is complete when the constructor returns: header, browser and close_button are set
// from then on. The page is also filled in here, so settings that change later show up only in a
// newly created window.
HelpWindow::HelpWindow(QWidget* parent) : BaseDialog(parent) {
    setWindowTitle(QStringLiteral("📚 Полная справка - Тронвел"));
    // The window cannot be shrunk below this size; whatever part of the page does not fit is
    // reached by scrolling the browser.
    setMinimumSize(1200, 850);
    setup_ui();
}

// Being static, it needs no window, and it assembles the page at each call, so the result reflects
// the settings of that moment. What it returns is the HTML before mend_cut_characters, which works
// on a parsed document; another viewer that loads this text needs the same mending to keep the
// emoji in its headings whole.
QString HelpWindow::document() {
    return tronvel::document_page(HELP_TEMPLATE);
}

// Meant to run once, from the constructor. A second call would create another set of widgets under
// the same dialog and move the public pointers to it, while Qt would refuse to install a second
// layout.
void HelpWindow::setup_ui() {
    // Given the dialog as its parent, the layout installs itself there and stacks its items in the
    // order they are added. The browser has an expanding size policy, so spare height goes to it
    // while the banner and the button row keep the height they ask for.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(15);

    // The version is written out in this text and again in the template's main heading. Neither
    // follows a setting, so a new version means editing both, along with the template's table of
    // changes.
    header = new QLabel(QStringLiteral("📚 ПОЛНАЯ СПРАВКА - ТРОНВЕЛ v0.3.0"), this);
    header->setAlignment(Qt::AlignCenter);
    // The declarations have no selector and so apply to the label itself. The layout stretches the
    // label across the window, which turns its background into a full-width banner with the text
    // centred in it.
    header->setStyleSheet(QStringLiteral(
        "font-size: 24px; font-weight: bold; color: white; background-color: #1976D2; "
        "padding: 15px; border-radius: 8px; border: 2px solid #0D47A1;"));
    layout->addWidget(header);

    browser = new QTextBrowser(this);
    // Links with a web address, such as the site and community links at the end of the page, open
    // in the system's browser. Without this, QTextBrowser would try to load them as documents of
    // its own and replace the help text.
    browser->setOpenExternalLinks(true);
    // The table of contents relies on this: a click on a link such as #games scrolls to the
    // heading with that id inside the loaded page. With it off, the browser would only emit
    // anchorClicked, and nothing is connected to that signal here.
    browser->setOpenLinks(true);
    // The type selector keeps the border and the padding off the scroll bars, which are children
    // of the browser and would inherit declarations written without a selector.
    browser->setStyleSheet(QStringLiteral(
        "QTextBrowser { background-color: white; border: 2px solid #c0c0c0; border-radius: 8px; "
        "padding: 20px; font-size: 11pt; line-height: 1.6; }"));
    // The document() called here is the dialog's own static method, which returns HTML text;
    // browser->document() on the next line is the QTextDocument that setHtml has just filled.
    browser->setHtml(document());
    // Has to follow setHtml, which replaces the content and with it the mended formats. A further
    // setHtml on this browser would need the same call after it.
    mend_cut_characters(browser->document());
    layout->addWidget(browser);

    // The row starts without a parent and gets one from addLayout at the end. The button does not
    // depend on that, since it is created as a child of the dialog.
    auto* buttons = new QHBoxLayout();
    // Added before the button, the stretch takes the spare width and pushes the button to the
    // right edge.
    buttons->addStretch();
    close_button = new QPushButton(QStringLiteral("📚 Закрыть справку"), this);
    // These are lower limits only: a longer caption or a larger font still makes the button grow.
    close_button->setMinimumHeight(40);
    close_button->setMinimumWidth(200);
    // The last argument is a list of bare declarations without braces; the selector they belong to
    // goes in separately as the first argument.
    close_button->setStyleSheet(tronvel::style::filled_button(
        QStringLiteral("QPushButton"), "#1976D2", "#1565C0",
        QStringLiteral(
            "border-radius: 5px; font-size: 12pt; font-weight: bold; padding: 10px 20px;")));
    // accept() hides the dialog and ends exec() with Accepted if it was opened that way; by itself
    // it does not delete the window. A push button inside a QDialog is auto-default, so the Enter
    // key can close the help as well.
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_button);
    layout->addLayout(buttons);
}
