#include "page/board_assets.h"

namespace travex {

namespace {

// A table of files is laid out as rows of fixed columns, each row on its own, so that the rows
// off the screen cost nothing after a sort or a filter (a table's own layout would place every
// row again, and containment does not apply to table rows). A description keeps its columns (box
// art): a wide one scrolls inside its cell. Below 40em a row wraps: name, date, size and
// downloads together, the description under them. The index's names (its second column) take
// the room its lines have. Colours keep 4.5:1 in both schemes.
constexpr const char* kStyle =
    "<style>"
    ":root{color-scheme:light dark}"
    "body{font-family:system-ui,sans-serif;line-height:1.4;margin:0 auto;max-width:75em;"
    "padding:0 1em;background:#fff;color:#1b1b1b}"
    "a{color:#0645ad}"
    "table.files,table.files thead,table.files tbody{display:block;width:100%}"
    "table.files tr{display:flex;gap:0 1em;border-bottom:1px solid #bbb;padding:.3em .5em}"
    "table.files tbody tr{content-visibility:auto;contain-intrinsic-size:auto 1.8em}"
    "caption{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}"
    "th,td{flex:1 1 0;min-width:0;padding:0;text-align:left;vertical-align:top;"
    "overflow-wrap:anywhere}"
    ".f{flex:0 0 11em}.t{flex:0 0 6.5em}.n{flex:0 0 6em;text-align:right;white-space:nowrap}"
    ".a{flex:0 0 12em}.a:nth-child(2){flex:1 1 0}"
    "td.d{font-family:monospace;white-space:pre-wrap}td.w{white-space:pre;overflow-x:auto;"
    "overflow-wrap:normal}"
    ".missing{color:#a00}"
    "th button{font:inherit;font-weight:bold;color:inherit;background:none;border:0;padding:0;"
    "cursor:pointer;text-align:inherit;text-decoration:underline dotted}"
    "th[aria-sort=ascending] button::after{content:\" \\25B2\"}"
    "th[aria-sort=descending] button::after{content:\" \\25BC\"}"
    ":focus-visible{outline:2px solid #0645ad;outline-offset:2px}"
    ".filter{display:flex;flex-wrap:wrap;align-items:center;gap:.3em .6em;height:4.2em;"
    "overflow:hidden;margin:.5em 0}"
    ".filter input{flex:1 1 10em;min-width:0;max-width:30em;font:inherit;padding:.2em .4em}"
    ".filter p{flex-basis:100%;margin:0;min-height:1.4em}"
    "tr:target{background:#fff1a8}"
    "@media (prefers-color-scheme:dark){body{background:#121212;color:#e6e6e6}a{color:#8cb4ff}"
    "table.files tr{border-color:#555}.missing{color:#ff8f8f}:focus-visible{outline-color:"
    "#8cb4ff}tr:target{background:#4d4300}}"
    "@media (max-width:40em){table.files tr{flex-wrap:wrap;gap:0 .8em}"
    "table.files .f,td.d,th:last-child{flex:1 1 100%}table.files .a{flex:1 1 auto}"
    "table.files .n,table.files .t{flex:0 0 auto;text-align:left}}"
    "@media print{.filter,nav{display:none}tr[hidden]{display:flex}"
    "table.files tbody tr{content-visibility:visible}td.w{white-space:pre-wrap;overflow:visible}"
    "body{max-width:none}}"
    "</style>";

// Sort keys and filter texts are read from the rows once: the texts when the page is idle after
// loading, the keys of a column when it is first sorted by. A sort moves every row in one step. The
// filter and the sort live in the address ("#q=text&sort=size-desc"), so that a reload or a copied
// link shows the same rows; "#file-..." is a row, never a filter. Whatever comes from the address
// is set as text only.
constexpr const char* kScript = R"JS(<script>(function(){
var t=document.querySelector('table.files'),box=document.querySelector('.filter');
if(!t||!t.tBodies.length||!box)return;
var b=t.tBodies[0],r=Array.prototype.slice.call(b.rows),n=r.length,h=t.tHead.rows[0].cells;
var names=[],keys=[],texts=null,on=-1,down=false,one=box.dataset.one,many=box.dataset.many;
var l=document.createElement('label'),f=document.createElement('input'),s=document.createElement('p');
f.type='search';f.id='filter-box';f.placeholder=box.dataset.hint;l.htmlFor=f.id;
l.textContent='Filter';s.setAttribute('role','status');box.append(l,f,s);
function key(c){if(keys[c])return keys[c];var k=new Array(n);
for(var i=0;i<n;i++){var e=r[i].cells[c],m;
k[i]=e.hasAttribute('data-bytes')?Number(e.getAttribute('data-bytes')):
e.classList.contains('missing')?-1:(m=e.querySelector('time'))?m.getAttribute('datetime'):
e.classList.contains('n')?(e.textContent===''?-1:Number(e.textContent)):e.textContent.toLowerCase();}
return keys[c]=k;}
function sort(c,desc){on=c;down=desc;var k=key(c),o=new Array(n),i;for(i=0;i<n;i++)o[i]=i;
o.sort(function(p,q){var a=k[p],z=k[q];if(a<z)return down?1:-1;if(a>z)return down?-1:1;return p-q;});
b.textContent='';var g=document.createDocumentFragment();for(i=0;i<n;i++)g.appendChild(r[o[i]]);
b.appendChild(g);
for(i=0;i<h.length;i++)h[i].removeAttribute('aria-sort');
h[c].setAttribute('aria-sort',down?'descending':'ascending');}
function text(){if(texts)return texts;texts=new Array(n);
for(var i=0;i<n;i++){var q='',c=r[i].cells;
for(var j=0;j<c.length;j++){var e=c[j].classList;
if(e.contains('f')||e.contains('d')||e.contains('a'))q+=c[j].textContent.toLowerCase()+'\n';}
texts[i]=q;}return texts;}
function filter(){var w=f.value.toLowerCase(),x=w===''?null:text(),shown=0;
for(var i=0;i<n;i++){var hide=x!==null&&x[i].indexOf(w)<0;if(r[i].hidden!==hide)r[i].hidden=hide;
if(!hide)shown++;}
s.textContent=shown===0?'No '+one+' matches the filter.':shown+' of '+n+' '+(n===1?one:many)+' shown';}
function keep(){var p=new URLSearchParams();if(f.value!=='')p.set('q',f.value);
if(on>=0)p.set('sort',names[on]+'-'+(down?'desc':'asc'));var a=p.toString();
history.replaceState(null,'',a===''?location.pathname+location.search:'#'+a);}
function load(){var a=location.hash.slice(1);
var p=new URLSearchParams(a.indexOf('file-')===0?'':a),q=p.get('q'),w=/^(.*)-(asc|desc)$/.exec(p.get('sort')||'');
f.value=q===null?'':q;if(w&&names.indexOf(w[1])>=0)sort(names.indexOf(w[1]),w[2]==='desc');filter();}
Array.prototype.forEach.call(h,function(e,c){names.push(e.textContent.toLowerCase().replace(/\s+/g,'-'));
var u=document.createElement('button');u.type='button';u.textContent=e.textContent;
e.textContent='';e.appendChild(u);
u.addEventListener('click',function(){sort(c,on===c?!down:false);keep();});});
f.addEventListener('input',function(){filter();keep();});
window.addEventListener('hashchange',load);load();
(window.requestIdleCallback||setTimeout)(function(){text();});
})();</script>)JS";

}  // namespace

const char* board_style() {
    return kStyle;
}

const char* board_script() {
    return kScript;
}

}  // namespace travex
